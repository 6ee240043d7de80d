#include "services/sdk/analytics_sdk_log.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/data_root.h"
#include "foundation/date.h"
#include "temporary_folder.h"

namespace tz {
namespace {

using testing::readText;
using testing::TemporaryFolder;

TEST(AnalyticsSdkLogTest, WritesOneJsonObjectPerCall) {
  TemporaryFolder folder;
  AnalyticsSdkLog log(folder.path() / "nested" / "sdk.jsonl");
  double before = Date::now().timeIntervalSinceReferenceDate();
  ASSERT_TRUE(log.append("logEvent", "Message_Sent", {{"Source", "chat"}}, true));
  ASSERT_TRUE(log.append("recordError", "Domain", {}, false, {{"code", 3}}));
  double after = Date::now().timeIntervalSinceReferenceDate();

  auto entries = log.entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]["operation"], "logEvent");
  EXPECT_EQ(entries[0]["name"], "Message_Sent");
  EXPECT_EQ(entries[0]["parameters"], (nlohmann::json{{"Source", "chat"}}));
  EXPECT_EQ(entries[0]["configured"], true);
  EXPECT_GE(entries[0]["time"].get<double>(), before);
  EXPECT_LE(entries[0]["time"].get<double>(), after);
  EXPECT_EQ(entries[1]["parameters"], nlohmann::json::object()) << "empty, never null";
  EXPECT_EQ(entries[1]["configured"], false);
  EXPECT_EQ(entries[1]["code"], 3);
  // The file itself is plain JSON lines.
  std::string text = readText(log.path());
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

// Files may grow only to `bytes` while it lives, as on a disk with that much
// room: a write past it is cut there, and the next one fails.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~ScopedFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousSignal_);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previousSignal_)(int) = SIG_DFL;
};

// A line the disk takes only in part is not written at all: the log keeps
// whole lines, and goes on with the next call once there is room.
TEST(AnalyticsSdkLogTest, ALineTheDiskTakesOnlyInPartIsLeftOut) {
  TemporaryFolder folder;
  AnalyticsSdkLog log(folder.path() / "crash-reporting.jsonl");
  ASSERT_TRUE(log.append("configure", "", {}, true));
  const std::string before = readText(log.path());
  {
    ScopedFileSizeLimit room(before.size() + 100);
    EXPECT_FALSE(log.append("recordError", "Domain", {{"reason", std::string(4096, 'x')}}, true));
  }
  EXPECT_EQ(readText(log.path()), before);
  ASSERT_TRUE(log.append("recordError", "Domain", {}, true));
  const std::string after = readText(log.path());
  EXPECT_EQ(after.back(), '\n');
  EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 2);
  EXPECT_EQ(log.entries().size(), 2u);
}

TEST(AnalyticsSdkLogTest, CallFieldsWinOverExtraFieldsOfTheSameName) {
  TemporaryFolder folder;
  AnalyticsSdkLog log(folder.path() / "sdk.jsonl");
  ASSERT_TRUE(
      log.append("logEvent", "Real", {}, true, {{"name", "Forged"}, {"configured", false}}));
  auto entries = log.entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["name"], "Real");
  EXPECT_EQ(entries[0]["configured"], true);
}

TEST(AnalyticsSdkLogTest, LinesFromManyThreadsNeverInterleave) {
  TemporaryFolder folder;
  AnalyticsSdkLog log(folder.path() / "sdk.jsonl", 64 * 1024 * 1024);
  constexpr int kThreads = 8;
  constexpr int kCalls = 250;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kCalls; ++i) {
        // Long values make torn writes likely if appends were not whole.
        log.append("logEvent", "E" + std::to_string(t),
                   {{"i", std::to_string(i)}, {"pad", std::string(3000, 'x')}}, true);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  std::string text = readText(log.path());
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kThreads * kCalls);
  auto entries = log.entries();
  ASSERT_EQ(entries.size(), static_cast<std::size_t>(kThreads * kCalls));
  std::set<std::string> seen;
  for (const auto& entry : entries) {
    seen.insert(entry["name"].get<std::string>() + "/" +
                entry["parameters"]["i"].get<std::string>());
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kCalls));
}

TEST(AnalyticsSdkLogTest, DataFolderLogFollowsTheDataRoot) {
  TemporaryFolder first;
  TemporaryFolder second;
  AnalyticsSdkLog log = AnalyticsSdkLog::inDataFolder("tenjin.jsonl");
  setDataRootOverride(first.path());
  EXPECT_EQ(log.path(), first.path() / "sdk-logs" / "tenjin.jsonl");
  ASSERT_TRUE(log.append("connect", "", {}, true));
  setDataRootOverride(second.path());
  ASSERT_TRUE(log.append("connect", "", {}, true));
  ASSERT_TRUE(log.append("optIn", "", {}, true));
  setDataRootOverride(std::nullopt);
  EXPECT_EQ(AnalyticsSdkLog(first.path() / "sdk-logs" / "tenjin.jsonl").entries().size(), 1u);
  EXPECT_EQ(AnalyticsSdkLog(second.path() / "sdk-logs" / "tenjin.jsonl").entries().size(), 2u);
}

TEST(AnalyticsSdkLogTest, AFullFileMovesAsideOnceAndANewOneBegins) {
  TemporaryFolder folder;
  auto file = folder.path() / "sdk.jsonl";
  auto previous = folder.path() / "sdk.jsonl.1";
  AnalyticsSdkLog probe(folder.path() / "probe.jsonl");
  probe.append("logEvent", "E0", {}, true);
  auto lineSize = std::filesystem::file_size(probe.path());
  // Room for three lines of about this size (the time may differ in digits).
  auto limit = 3 * lineSize + lineSize / 2;
  AnalyticsSdkLog log(file, limit);
  for (int i = 0; i < 8; ++i)
    ASSERT_TRUE(log.append("logEvent", "E" + std::to_string(i), {}, true));
  auto names = [](const std::vector<nlohmann::json>& entries) {
    std::vector<std::string> result;
    for (const auto& entry : entries) result.push_back(entry["name"]);
    return result;
  };
  EXPECT_EQ(names(log.entries()), (std::vector<std::string>{"E6", "E7"}));
  EXPECT_EQ(names(AnalyticsSdkLog(previous).entries()),
            (std::vector<std::string>{"E3", "E4", "E5"}));
  EXPECT_LE(std::filesystem::file_size(file), limit);
}

TEST(AnalyticsSdkLogTest, ReportsAFailedWriteAndKeepsGoing) {
  TemporaryFolder folder;
  // The log's folder is a plain file, so nothing can be written below it.
  std::ofstream(folder.path() / "blocked") << "file";
  AnalyticsSdkLog log(folder.path() / "blocked" / "sdk.jsonl");
  EXPECT_FALSE(log.append("logEvent", "E", {}, true));
  EXPECT_TRUE(log.entries().empty());
}

TEST(AnalyticsSdkLogTest, SkipsLinesThatAreNoJsonObject) {
  TemporaryFolder folder;
  auto file = folder.path() / "sdk.jsonl";
  std::ofstream(file) << "{\"operation\":\"a\"}\nnot json\n[1,2]\n{\"operation\":\"b\"}\n";
  auto entries = AnalyticsSdkLog(file).entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1]["operation"], "b");
}

TEST(AnalyticsSdkLogTest, InvalidUtf8IsReplacedNotThrown) {
  TemporaryFolder folder;
  AnalyticsSdkLog log(folder.path() / "sdk.jsonl");
  EXPECT_TRUE(log.append("logEvent", std::string("bad\xff"), {{"k", std::string("\xc3")}}, true));
  auto entries = log.entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["name"].get<std::string>().substr(0, 3), "bad");
}

}  // namespace
}  // namespace tz

namespace tz {
namespace {

TEST(AnalyticsSdkLogTest, LogsInTheDataFolderArePrivateAndNeverWrittenThroughLinks) {
  TemporaryFolder root;
  TemporaryFolder outside;
  outside.write("firebase.jsonl", "outside\n");
  setDataRootOverride(root.path());
  auto log = AnalyticsSdkLog::inDataFolder("firebase.jsonl");

  ASSERT_TRUE(log.append("logEvent", "Opened", {}, true));
  EXPECT_EQ(std::filesystem::status(log.path()).permissions(), std::filesystem::perms(0600));
  EXPECT_EQ(std::filesystem::status(log.path().parent_path()).permissions(),
            std::filesystem::perms(0700));

  // A link in place of the file, then in place of the folder.
  std::filesystem::remove(log.path());
  std::filesystem::create_symlink(outside / "firebase.jsonl", log.path());
  EXPECT_FALSE(log.append("logEvent", "Linked file", {}, true));
  std::filesystem::remove_all(root / "sdk-logs");
  std::filesystem::create_directory_symlink(outside.path(), root / "sdk-logs");
  EXPECT_FALSE(log.append("logEvent", "Linked folder", {}, true));
  setDataRootOverride(std::nullopt);

  EXPECT_EQ(readText(outside / "firebase.jsonl"), "outside\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside.path()),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
}  // namespace tz
