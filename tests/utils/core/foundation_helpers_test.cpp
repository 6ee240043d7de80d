/*
 * Tests a group of small foundation helpers. Hex text is encoded and decoded, with a soft
 * assertion reported for any bad input. JSON coding is checked in both its throwing and its
 * nullopt-returning forms. HasCancellables is checked for keeping subscriptions alive, delayed
 * work for running on the main queue under virtual time, and Locale for its shared en_US instance.
 * The file helpers run in a fresh temporary folder for each test, which the FileHelpersTest
 * fixture creates in SetUp and deletes in TearDown. The tests that expect reports install a
 * ScopedRecordingTracker, so soft assertions land in a recorder instead of the process tracker.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <filesystem>

#include "combine/subject.h"
#include "foundation/file_manager.h"
#include "utils/core/async_after.h"
#include "utils/core/file_helpers.h"
#include "utils/core/has_cancellables.h"
#include "utils/core/hex_text.h"
#include "utils/core/json_coding.h"
#include "utils/core/locale.h"
#include "utils/core/recording_error_tracker.h"

namespace tz {
namespace {

namespace fs = std::filesystem;

// Sample JSON type. Its to_json and from_json overloads in the same namespace are what encodeJSON
// and decodeJSON use to convert it.
struct Note {
  std::string title;
  int stars = 0;
  friend bool operator==(const Note&, const Note&) = default;
};
void to_json(Json& json, const Note& note) {
  json = {{"title", note.title}, {"stars", note.stars}};
}
void from_json(const Json& json, Note& note) {
  json.at("title").get_to(note.title);
  json.at("stars").get_to(note.stars);
}

// Copies each character of the text into a byte buffer, so JSON and file contents can be written
// as plain literals.
Data bytes(std::string_view text) { return Data(text.begin(), text.end()); }

TEST(HexText, Encoding) {
  EXPECT_EQ(hexString({}), "");
  // Output is two lowercase digits per byte with a leading zero, so 26 becomes "1a".
  EXPECT_EQ(hexString({0, 255, 26}), "00ff1a");
}

TEST(HexText, DecodingFollowsPairRules) {
  struct Case {
    const char* text;
    std::optional<Data> expected;
  };
  // Each two-character pair is read as one number that may start with a sign and must land in
  // 0..255. So "+f" is 15 and "-0" is 0, while "-1", an odd length, a stray space, a non-hex
  // letter and a non-ASCII byte are all refused. Empty text gives empty data, not nullopt.
  const Case cases[] = {
      {"", Data{}},
      {"FF00", Data{255, 0}},
      {"00ff1a", Data{0, 255, 26}},
      {"+f", Data{15}},
      {"-0", Data{0}},
      {"+0-0", Data{0, 0}},
      {"0", std::nullopt},
      {"abc", std::nullopt},
      {"0g", std::nullopt},
      {"-1", std::nullopt},
      {"0x1f", std::nullopt},
      {" f", std::nullopt},
      {"f ", std::nullopt},
      {"++", std::nullopt},
      {"f+", std::nullopt},
      {"\u00e90", std::nullopt},
  };
  for (const auto& c : cases) {
    // A new tracker for each case, so the reports checked belong only to this case's input.
    ScopedRecordingTracker tracker;
    EXPECT_EQ(dataFromHexString(c.text), c.expected) << c.text;
    const auto reports = tracker.domains();
    if (c.expected) {
      EXPECT_TRUE(reports.empty()) << c.text;
    } else {
      // A refused string reports exactly once, under a fixed domain that does not include the
      // input.
      EXPECT_EQ(reports, std::vector<std::string>{"[Assertion]: Corrupted Hex String"}) << c.text;
    }
  }
}

TEST(JsonCoding, RoundTripAndErrors) {
  const Note note{"caf\u00e9", 4};
  const Data data = encodeJSON(note);
  EXPECT_EQ(decodeJSON<Note>(data), note);
  EXPECT_EQ(encodeJSONOrNil(note), data);
  EXPECT_EQ(decodeJSONOrNil<Note>(data), note);

  // A field of the wrong type and text that is not JSON both throw from decodeJSON.
  EXPECT_THROW(decodeJSON<Note>(bytes("{\"title\":1}")), Error);
  EXPECT_THROW(decodeJSON<Note>(bytes("not json")), Error);
  // A JSON null cannot fill a Note, so decodeJSONOrNil gives nullopt. A bare top-level number
  // still decodes when the target is int.
  EXPECT_EQ(decodeJSONOrNil<Note>(bytes("null")), std::nullopt);
  EXPECT_EQ(decodeJSONOrNil<Note>(bytes("{")), std::nullopt);
  EXPECT_EQ(decodeJSONOrNil<int>(bytes("12")), 12);

  // Text that is not UTF-8 cannot be written as JSON.
  const Note broken{"\xff", 1};
  EXPECT_THROW(encodeJSON(broken), Error);
  EXPECT_EQ(encodeJSONOrNil(broken), std::nullopt);
}

class Owner : public HasCancellables {};

TEST(HasCancellables, KeepsSubscriptionsUntilReplacedOrReleased) {
  PassthroughSubject<int> subject;
  int received = 0;
  auto owner = std::make_unique<Owner>();
  EXPECT_EQ(owner->cancellablesCount(), 0u);
  // Asking for the count reads without creating storage, so the owner still has no container
  // attached afterwards.
  EXPECT_FALSE(owner->hasCancellablesContainer());  // reading attaches nothing

  store(subject.publisher().sink([&](int v) { received += v; }), *owner);
  store(subject.publisher().sink([&](int v) { received += 10 * v; }), *owner);
  EXPECT_EQ(owner->cancellablesCount(), 2u);
  // Both stored sinks receive the 1: 1 + 10 × 1 = 11.
  subject.send(1);
  EXPECT_EQ(received, 11);

  // Replacing the set drops the old subscriptions, so the next send reaches no sink.
  owner->setCancellables(CancellableSet());
  subject.send(1);
  EXPECT_EQ(received, 11);
  EXPECT_EQ(owner->cancellablesCount(), 0u);

  store(subject.publisher().sink([&](int v) { received += 100 * v; }), *owner);
  // Destroying the owner releases its set, so the sink added just before it never sees the send.
  owner.reset();
  subject.send(1);
  EXPECT_EQ(received, 11);
}

TEST(HasCancellables, LockIsReentrant) {
  Owner owner;
  // cancellablesCount is called while modifyCancellables still holds the lock. This only returns
  // because the lock can be taken again by the same thread, and the count already includes the
  // inserted item.
  owner.modifyCancellables([&](CancellableSet& set) {
    set.insert(AnyCancellable([] {}));
    EXPECT_EQ(owner.cancellablesCount(), 1u);
  });
}

TEST(AsyncAfter, RunsOnTheMainQueueAfterTheDelay) {
  // Puts the main queue under test control. runUntilIdle runs only work that is already due and
  // does not move time; advance moves the clock forward.
  MainQueueTestScope scope;
  std::vector<std::string> order;
  mainAsyncAfterSeconds(2.0, [&] { order.push_back("late"); });
  asyncAfterSeconds(MainQueue::shared(), 0.5, [&] { order.push_back("early"); });
  MainQueue::shared().runUntilIdle();
  EXPECT_TRUE(order.empty());
  // After 1.0 s only the 0.5 s item is due. The 2.0 s item runs after the second advance, so the
  // items run in deadline order, not in the order they were scheduled.
  MainQueue::shared().advance(1.0);
  EXPECT_EQ(order, std::vector<std::string>{"early"});
  MainQueue::shared().advance(1.0);
  EXPECT_EQ(order, (std::vector<std::string>{"early", "late"}));
}

TEST(AsyncAfter, SerialQueueGetsWorkAfterTheDelayWhileItLives) {
  MainQueueTestScope scope;
  // The delay is counted on the main queue's clock, while the work itself runs on this serial
  // queue. waitUntilIdle is needed before each check because the work runs off the test thread.
  auto queue = std::make_shared<SerialQueue>("delayed");
  std::atomic<int> runs = 0;
  asyncAfterSeconds(queue, 1.0, [&] { ++runs; });
  MainQueue::shared().advance(0.5);
  queue->waitUntilIdle();
  EXPECT_EQ(runs.load(), 0);
  MainQueue::shared().advance(0.5);
  queue->waitUntilIdle();
  EXPECT_EQ(runs.load(), 1);

  asyncAfterSeconds(queue, 1.0, [&] { ++runs; });
  // Releasing the test's only handle to the queue before the delay ends means the delayed work
  // never runs.
  queue.reset();
  MainQueue::shared().advance(1.0);
  EXPECT_EQ(runs.load(), 1);
}

TEST(Locale, SharedEnglishUnitedStates) {
  EXPECT_EQ(core::Locale::enUS().identifier(), "en_US");
  EXPECT_EQ(&core::Locale::enUS(), &core::Locale::enUS());
  EXPECT_EQ(core::Locale::enUS().languageCode(), "en");
  EXPECT_EQ(core::Locale::enUS().regionCode(), "US");
  // A script-only identifier and a language-only identifier both give an empty region.
  EXPECT_EQ(core::Locale("zh_Hans").regionCode(), "");
  EXPECT_EQ(core::Locale("fr").regionCode(), "");
}

class FileHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A random UUID in the folder name keeps tests, and repeated runs, from touching each other's
    // files.
    root = FileManager::temporaryDirectory() / ("utils-core-files-" + UUID::random().uuidString());
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }
  URL url(const std::string& relative) const {
    return URL::fileURLWithPath((root / relative).string());
  }
  std::string read(const std::string& relative) const {
    const auto data = FileManager::readData(root / relative);
    return std::string(data.begin(), data.end());
  }
  fs::path root;
};

TEST_F(FileHelpersTest, RemoveAndCreateIfNeeded) {
  // Removing a path that does not exist is not an error.
  EXPECT_NO_THROW(removeItemIfExists(url("missing")));
  createDirectoryIfNeeded(url("a/b/c"));
  EXPECT_TRUE(fs::is_directory(root / "a/b/c"));
  FileManager::write(root / "a/b/c/file", bytes("x"));
  createDirectoryIfNeeded(url("a/b/c"));  // existing folder kept with its content
  EXPECT_TRUE(fs::exists(root / "a/b/c/file"));
  // createDirectoryIfNeeded leaves an existing file in place instead of replacing it or throwing.
  createDirectoryIfNeeded(url("a/b/c/file"));  // an existing file too
  EXPECT_TRUE(fs::is_regular_file(root / "a/b/c/file"));
  removeItemIfExists(url("a"));
  EXPECT_FALSE(fs::exists(root / "a"));
}

TEST_F(FileHelpersTest, WriteAtomicallyCreatesFoldersAndReplacesFolders) {
  writeAtomically(bytes("first"), url("deep/er/file.json"));
  EXPECT_EQ(read("deep/er/file.json"), "first");
  writeAtomically(bytes("second"), url("deep/er/file.json"));
  EXPECT_EQ(read("deep/er/file.json"), "second");

  fs::create_directories(root / "folder/inner");
  FileManager::write(root / "folder/inner/x", bytes("x"));
  // A folder with contents at the target path is replaced by the new file.
  writeAtomically(bytes("now a file"), url("folder"));
  EXPECT_EQ(read("folder"), "now a file");
  // The root holds exactly "deep" and "folder", so no temporary file is left beside the written
  // ones.
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 2);
}

TEST_F(FileHelpersTest, FailedWriteKeepsTheOldFile) {
  writeAtomically(bytes("old content"), url("keep.txt"));
  // Lower the file-size limit so the new content cannot be written.
  rlimit original{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
  // Ignoring SIGXFSZ stops the size limit from killing the process, so the oversized write fails
  // with an error instead.
  auto previousHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = original;
  // 16 bytes fits no part of the 4096-byte write, so replacing the file must fail.
  small.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  EXPECT_THROW(writeAtomically(Data(4096, 'n'), url("keep.txt")), Error);
  // The limit and the signal handler are restored before the file is read back, so the checks
  // below run with normal limits.
  setrlimit(RLIMIT_FSIZE, &original);
  signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(read("keep.txt"), "old content");
  // One entry remains, so the failed write left no partial or temporary file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);
}

TEST_F(FileHelpersTest, OverwriteNeedsItsFolder) {
  fs::create_directories(root / "dir/sub");
  // Like writeAtomically, overwrite replaces a folder at the target path. It does not create
  // missing parent folders, so the second call throws.
  overwrite(bytes("plain"), url("dir"));
  EXPECT_EQ(read("dir"), "plain");
  EXPECT_THROW(overwrite(bytes("x"), url("no/such/folder/file")), Error);
}

TEST_F(FileHelpersTest, PruneKeepsNamedEntriesAndAnnouncesRemovals) {
  for (const char* name : {"a", "b", "c"}) FileManager::write(root / name, bytes(name));
  fs::create_directories(root / "d/e");
  testing::internal::CaptureStdout();
  // An empty relative path names the root itself. Every entry not in the keep list is removed,
  // folders with contents included, and each removal prints one line.
  pruneDirectory(url(""), {"b"});
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "removing file: a\nremoving file: c\nremoving file: d\n");
  EXPECT_TRUE(fs::exists(root / "b"));
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);

  testing::internal::CaptureStdout();
  pruneDirectory(url(""), {});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "removing file: b\n");

  testing::internal::CaptureStdout();
  // A folder that does not exist throws before anything is printed.
  EXPECT_THROW(pruneDirectory(url("missing"), {}), Error);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
}  // namespace tz
