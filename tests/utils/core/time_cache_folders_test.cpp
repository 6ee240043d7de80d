/*
 * Tests the hour-and-minute Time value: its JSON coding and its conversions to and from dates in
 * fixed-offset and system calendars. Also tests the key-value Cacher with its generator, and the
 * mapping from standard folder names to paths. The daylight-saving test changes the process TZ
 * variable and restores it before returning, so later tests see the original zone. The concurrency
 * test drives one Cacher from several threads to check that generation runs one call at a time.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "foundation/data_root.h"
#include "utils/core/cacher.h"
#include "utils/core/recording_error_tracker.h"
#include "utils/core/standard_folder.h"
#include "utils/core/time_of_day.h"

namespace tz {
namespace {

// 2024-03-31 is the day clocks in Berlin move from 02:00 to 03:00.
Date berlinSpringForwardNoonUtc() { return Date::fromUnixTime(1711886400); }  // 12:00 UTC

// Constructors and setters clamp each field on its own, hours into 0...23 and minutes into 0...59.
// So 25:75 becomes 23:59 and 0:60 becomes 00:59. The recording tracker confirms that clamping
// reports nothing.
TEST(Time, LimitsEveryConstructionAndWrite) {
  ScopedRecordingTracker tracker;
  struct Case {
    int hour, minute;
    const char* text;
  };
  const Case cases[] = {
      {25, 75, "23:59"}, {-1, -1, "00:00"}, {7, 5, "07:05"}, {23, 59, "23:59"}, {0, 60, "00:59"},
  };
  // string() pads both fields to two digits, as in 07:05.
  for (const auto& c : cases) EXPECT_EQ(Time(c.hour, c.minute).string(), c.text);

  Time time(10, 0);
  time.setMinute(30);
  EXPECT_EQ(time.minute(), 30);
  time.setMinute(60);
  EXPECT_EQ(time.minute(), 59);
  time.setHour(24);
  EXPECT_EQ(time.hour(), 23);
  EXPECT_TRUE(tracker.errors().empty());  // the fixed bounds never report

  // timeInterval is hours*3600 + minutes*60, here 2*3600 + 30*60 = 9000 seconds.
  EXPECT_DOUBLE_EQ(Time(2, 30).timeInterval(), 9000);
  // Only the hour and minute components are set. Day and second stay empty.
  const auto parts = Time(2, 30).dateComponents();
  EXPECT_EQ(parts.hour, 2);
  EXPECT_EQ(parts.minute, 30);
  EXPECT_EQ(parts.day, std::nullopt);
  EXPECT_EQ(parts.second, std::nullopt);
}

// Unlike the constructors, decoding stores the numbers as given, so 30 and -4 survive. A missing
// key throws a json exception. The hash check shows that hour and minute are not combined
// symmetrically.
TEST(Time, CodingKeepsDecodedNumbers) {
  const nlohmann::json json = Time(7, 5);
  EXPECT_EQ(json, nlohmann::json::parse(R"({"hour":7,"minute":5})"));
  const auto decoded = nlohmann::json::parse(R"({"hour":30,"minute":-4})").get<Time>();
  EXPECT_EQ(decoded.hour(), 30);
  EXPECT_EQ(decoded.minute(), -4);
  EXPECT_THROW(nlohmann::json::parse(R"({"hour":3})").get<Time>(), nlohmann::json::exception);
  EXPECT_NE(std::hash<Time>()(Time(1, 2)), std::hash<Time>()(Time(2, 1)));
}

// Seconds and their fractions are truncated, not rounded, so 59.9 seconds still gives minute 45. A
// -15 hour offset wraps to 23:45 on the previous day.
TEST(Time, FromDateDropsSeconds) {
  const auto utc = core::Calendar::fixedOffset(0);
  // 2001-01-01 14:45:59 UTC.
  const Date date = Date::fromReferenceDate(14 * 3600 + 45 * 60 + 59.9);
  EXPECT_EQ(Time(date, utc), Time(14, 45));
  EXPECT_EQ(Time(date, core::Calendar::fixedOffset(3600)), Time(15, 45));
  EXPECT_EQ(Time(date, core::Calendar::fixedOffset(-15 * 3600)), Time(23, 45));
}

// dateAt adds the time as a duration to the start of the day instead of setting wall-clock fields.
// For noon on day 10 it gives 6:15 on the same day.
TEST(Time, DateAtAddsAPlainDuration) {
  const auto utc = core::Calendar::fixedOffset(0);
  const Date noon = Date::fromReferenceDate(86400 * 10 + 12 * 3600);
  EXPECT_EQ(dateAt(noon, Time(6, 15), utc), Date::fromReferenceDate(86400 * 10 + 6 * 3600 + 900));

  // The value is copied into a std::string because setenv can overwrite the memory behind getenv's
  // pointer.
  const char* previous = std::getenv("TZ");
  const std::string saved = previous ? previous : "";
  setenv("TZ", "Europe/Berlin", 1);
  // tzset makes the C library reread TZ, so the current calendar uses Berlin.
  tzset();
  const auto berlin = core::Calendar::current();
  const Date day = berlinSpringForwardNoonUtc();
  const Date start = berlin.startOfDay(day);
  EXPECT_EQ(start, Date::fromUnixTime(1711839600));  // 00:00 CET = 23:00 UTC the day before
  // Start of day plus 7200 seconds lands at 01:00 UTC, which the skipped hour turns into 03:00
  // local time.
  const Date twoHoursIn = dateAt(day, Time(2, 0), berlin);
  EXPECT_EQ(twoHoursIn, Date::fromUnixTime(1711839600 + 7200));
  // The wall clock reads 03:00: the hour from 02:00 to 03:00 does not exist.
  EXPECT_EQ(Time(twoHoursIn, berlin), Time(3, 0));
  // Restores TZ exactly, and unsets it if it was absent before, so other tests run in the original
  // zone.
  if (previous) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

// value() calls the generator on a miss and caches the result. Passing true forces a new call.
// cachedValue never calls the generator. Here the generator returns key length times 10 plus the
// call count. The first "abc" gives 3*10+1 = 31, and the forced call gives 32.
TEST(Cacher, GeneratesOnceAndCachesUntilAskedToIgnore) {
  int calls = 0;
  Cacher<std::string, int> cacher([&](const std::string& key) -> std::optional<int> {
    ++calls;
    return static_cast<int>(key.size()) * 10 + calls;
  });
  EXPECT_EQ(cacher.cachedValue("abc"), std::nullopt);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(cacher.value("abc"), 31);
  EXPECT_EQ(cacher.value("abc"), 31);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(cacher.value("abc", true), 32);
  EXPECT_EQ(cacher.cachedValue("abc"), 32);
  EXPECT_EQ(calls, 2);
  cacher.removeValue("abc");
  EXPECT_EQ(cacher.cachedValue("abc"), std::nullopt);
  // setValue takes the value first and the key second. A value set this way is returned without a
  // generator call.
  cacher.setValue(5, "abc");
  EXPECT_EQ(cacher.value("abc"), 5);
  EXPECT_EQ(calls, 2);
}

// When the generator returns nullopt, value() returns nullopt but the old entry stays. Nothing is
// stored for a new key.
TEST(Cacher, GeneratorGivingNothingKeepsOldEntry) {
  bool give = true;
  Cacher<std::string, std::string> cacher(
      [&](const std::string& key) -> std::optional<std::string> {
        if (!give) return std::nullopt;
        return key + "!";
      });
  EXPECT_EQ(cacher.value("k"), "k!");
  give = false;
  EXPECT_EQ(cacher.value("k", true), std::nullopt);
  EXPECT_EQ(cacher.cachedValue("k"), "k!");
  EXPECT_EQ(cacher.value("other"), std::nullopt);
  EXPECT_EQ(cacher.cachedValue("other"), std::nullopt);
}

// running counts generator calls in progress, and an overlap is any call that starts while another
// is running. The yield loop widens the window in which an overlap could happen.
TEST(Cacher, GeneratorNeverRunsTwiceAtOnce) {
  std::atomic<int> running = 0;
  std::atomic<int> overlaps = 0;
  std::atomic<int> calls = 0;
  Cacher<std::string, int> cacher([&](const std::string& key) -> std::optional<int> {
    if (running.fetch_add(1) != 0) ++overlaps;
    ++calls;
    for (int i = 0; i < 50; ++i) std::this_thread::yield();
    running.fetch_sub(1);
    return static_cast<int>(key.size());
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    // Keys are t*1000 + i%5, so each thread uses five keys of its own and asks for each one six
    // times.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 30; ++i) cacher.value(std::to_string(t * 1000 + i % 5));
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(calls.load(), 30);  // six threads, five keys each, each made once
}

// Raw values are lowercase and match case-sensitively. Empty text maps to no directory.
TEST(StandardFolder, RawValuesPathsAndCoding) {
  EXPECT_EQ(core::directoryFromRawValue("documents"), core::Directory::documents);
  EXPECT_EQ(core::directoryFromRawValue("Documents"), std::nullopt);
  EXPECT_EQ(core::directoryFromRawValue("caches"), core::Directory::caches);
  EXPECT_EQ(core::directoryFromRawValue(""), std::nullopt);

  // With a data-root override, documents sits directly under the override and caches equals
  // cacheRoot(). The override is cleared at the end so other tests use the default root.
  setDataRootOverride("/tmp/utils-core-root");
  EXPECT_EQ(core::path(core::Directory::documents), "/tmp/utils-core-root/documents");
  EXPECT_EQ(core::path(core::Directory::caches), cacheRoot());
  EXPECT_FALSE(core::path(core::Directory::temporary).empty());
  setDataRootOverride(std::nullopt);

  // Each directory encodes to its raw-value string and decodes back. A wrong-case string or a
  // non-string value throws Error.
  for (auto directory : core::allDirectories) {
    const nlohmann::json json = directory;
    EXPECT_EQ(json, core::rawValue(directory));
    EXPECT_EQ(json.get<core::Directory>(), directory);
  }
  EXPECT_THROW(nlohmann::json("Temporary").get<core::Directory>(), Error);
  EXPECT_THROW(nlohmann::json(3).get<core::Directory>(), Error);
}

}  // namespace
}  // namespace tz
