/*
 * Checks `FileStorage`, which keeps one coded value per key as a JSON file. The asynchronous
 * `read` and `write` run in call order and deliver their completions on the main queue; the
 * blocking `readNow` and `writeNow` keep the same order. Writing nothing removes the file. An
 * undecodable file reads as nothing, is reported once and is moved aside before anything replaces
 * it. Files are private, links are refused, writes of bytes the file already holds are skipped,
 * and failures are reported while the old file is kept. The fixture redirects the data root, owns
 * a test main queue and collects reported errors in `reports`.
 */
#include "app/files/file_storage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dispatch/main_queue.h"
#include "foundation/data_root.h"
#include "foundation/file_manager.h"
#include "hostile_json.h"
#include "temporary_folder.h"
#include "utils/core/recording_error_tracker.h"

namespace tz {
namespace {

using testing::TemporaryFolder;

// A small value type whose decoding requires both fields with the right types, so malformed files
// take the decode-failure path.
struct Note {
  std::string text;
  int count = 0;
  friend bool operator==(const Note&, const Note&) = default;
};

void to_json(Json& json, const Note& note) {
  json = Json{{"text", note.text}, {"count", note.count}};
}
// `at` and `get` throw on a missing key or a wrong type, which is how an "another shape" file
// fails to decode.
void from_json(const Json& json, Note& note) {
  note.text = json.at("text").get<std::string>();
  note.count = json.at("count").get<int>();
}

using NoteStorage = FileStorage<FilePath, Note>;

class FileStorageTest : public ::testing::Test {
 protected:
  void SetUp() override { setDataRootOverride(root.path()); }
  void TearDown() override { setDataRootOverride(std::nullopt); }

  // The main queue runs completions once the storage has done its work.
  static void finish(const Task& task) {
    // Completions are posted to the main queue, so they run only once it is drained; without
    // `runUntilIdle` the callbacks would not run before the assertions.
    task.wait();
    MainQueue::shared().runUntilIdle();
  }

  std::filesystem::path documents(const std::string& file) const {
    return root / "documents" / file;
  }
  std::vector<std::string> chatFolder() const {
    return FileManager::contentsOfDirectory(documents("chat"));
  }

  MainQueueTestScope mainQueue;
  TemporaryFolder root;
  ScopedRecordingTracker reports;
  const FilePath key{"chat/note.json", Directory::documents};
};

TEST_F(FileStorageTest, ANeverWrittenKeyReadsAsNothingWithoutReport) {
  NoteStorage storage;
  bool delivered = false;
  // A missing file gives `nullopt` and is not treated as an error.
  finish(storage.read(key, [&](std::optional<Note> note) {
    delivered = true;
    EXPECT_EQ(note, std::nullopt);
  }));
  EXPECT_TRUE(delivered);
  EXPECT_TRUE(reports.errors().empty());
}

TEST_F(FileStorageTest, WriteThenReadGivesTheValueOnTheMainQueue) {
  NoteStorage storage;
  std::vector<std::string> events;
  // The write is not awaited: the read queued after it still sees its result, and the completions
  // arrive in the same order.
  storage.write(Note{"hi", 1}, key, [&] {
    EXPECT_TRUE(MainQueue::shared().isCurrent());
    events.push_back("written");
  });
  finish(storage.read(key, [&](std::optional<Note> note) {
    EXPECT_TRUE(MainQueue::shared().isCurrent());
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(*note, (Note{"hi", 1}));
    events.push_back("read");
  }));
  EXPECT_EQ(events, (std::vector<std::string>{"written", "read"}));
  EXPECT_EQ(parseJson(FileManager::readData(documents("chat/note.json"))),
            (Json{{"text", "hi"}, {"count", 1}}));
  EXPECT_TRUE(reports.errors().empty());
}

TEST_F(FileStorageTest, EachReadSeesTheWriteBeforeIt) {
  NoteStorage storage;
  std::vector<int> seen;
  Task last;
  // 50 interleaved write and read pairs; because the tasks run in order, waiting on the last read
  // is enough for all of them, and read i sees count i.
  for (int i = 0; i < 50; ++i) {
    storage.write(Note{"n", i}, key);
    last = storage.read(key,
                        [&](std::optional<Note> note) { seen.push_back(note ? note->count : -1); });
  }
  finish(last);
  std::vector<int> expected(50);
  for (int i = 0; i < 50; ++i) expected[i] = i;
  EXPECT_EQ(seen, expected);
  // The blocking forms keep the same order.
  storage.write(Note{"later", 99}, key);
  EXPECT_EQ(storage.readNow(key), (Note{"later", 99}));
}

TEST_F(FileStorageTest, WritingNothingRemovesTheFileAndIsQuietWhenThereIsNone) {
  NoteStorage storage;
  // Removing a file that does not exist is quiet; the later removal deletes the file that was just
  // written.
  storage.writeNow(std::nullopt, key);
  storage.writeNow(Note{"x", 1}, key);
  storage.writeNow(std::nullopt, key);
  EXPECT_FALSE(FileManager::fileExists(documents("chat/note.json")));
  EXPECT_EQ(storage.readNow(key), std::nullopt);
  EXPECT_TRUE(reports.errors().empty());
}

TEST_F(FileStorageTest, AnUndecodableFileReadsAsNothingOnceReportedAndKeptAside) {
  const std::pair<const char*, const char*> cases[] = {
      {"not json", "hello"},
      {"another shape", R"({"text": 3, "count": "x"})"},
      {"truncated", R"({"text": "a", "cou)"},
  };
  for (const auto& [name, content] : cases) {
    SCOPED_TRACE(name);
    reports.clear();
    // Each case starts from an empty root with only the chat folder and the raw content.
    FileManager::removeItem(root.path());
    FileManager::createDirectory(documents("chat"));
    FileManager::write(documents("chat/note.json"), dataFromString(content));
    NoteStorage storage;
    EXPECT_EQ(storage.readNow(key), std::nullopt);
    // The first read moved the file aside, so the second read finds no file and stays quiet.
    EXPECT_EQ(storage.readNow(key), std::nullopt);  // moved aside: no second report

    const auto errors = reports.errors();
    ASSERT_EQ(errors.size(), 1u);
    const std::string expectedStart =
        capitalizedWords("failed to decode at: " + key.url().absoluteString() + " with error: ");
    EXPECT_TRUE(errors[0].domain().starts_with("[Assertion]: " + expectedStart))
        << errors[0].domain();
    EXPECT_EQ(errors[0].code(), 1);

    const auto names = chatFolder();
    ASSERT_EQ(names.size(), 1u);
    // The moved-aside copy keeps the original name plus an "unreadable-" suffix and holds the
    // original bytes unchanged.
    EXPECT_TRUE(names[0].starts_with("note.json.unreadable-")) << names[0];
    EXPECT_EQ(FileManager::readData(documents("chat/" + names[0])), dataFromString(content));

    // The storage goes on normally afterwards.
    storage.writeNow(Note{"fresh", 2}, key);
    EXPECT_EQ(storage.readNow(key), (Note{"fresh", 2}));
    EXPECT_EQ(reports.errors().size(), 1u);
  }
}

TEST_F(FileStorageTest, HostileFilesAreReadOrKeptAsideNeverCrash) {
  for (const auto& value : testing::hostileJsonValues()) {
    SCOPED_TRACE(value.name);
    reports.clear();
    FileManager::removeItem(root.path());
    FileManager::createDirectory(documents("chat"));
    // Each hostile value becomes the "text" field. Reading as `Json` means any valid JSON decodes,
    // so the table's `readable` flag alone decides between a value and a moved-aside file.
    const std::string content = R"({"text":)" + value.json + R"(,"count":1})";
    FileManager::write(documents("chat/note.json"), dataFromString(content));
    FileStorage<FilePath, Json> storage;
    auto read = storage.readNow(key);
    EXPECT_EQ(read.has_value(), value.readable);
    EXPECT_EQ(reports.errors().size(), value.readable ? 0u : 1u);
    if (!value.readable) {
      const auto names = chatFolder();
      ASSERT_EQ(names.size(), 1u);
      EXPECT_TRUE(names[0].starts_with("note.json.unreadable-")) << names[0];
      EXPECT_EQ(FileManager::readData(documents("chat/" + names[0])), dataFromString(content));
    }
  }
}

TEST_F(FileStorageTest, StoredFilesArePrivateAndPlantedLinksAreRefused) {
  NoteStorage storage;
  storage.writeNow(Note{"mine", 1}, key);
  struct stat info {};
  ASSERT_EQ(::stat(documents("chat/note.json").c_str(), &info), 0);
  // The file is created with mode 0600 and its folder with 0700.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  ASSERT_EQ(::stat(documents("chat").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);

  TemporaryFolder outside;
  outside.write("note.json", R"({"text":"outside","count":9})");
  outside.write("picture", "outside");
  auto outsideFiles = [&] {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(outside.path())) {
      files[entry.path().filename().string()] = stringFromData(FileManager::readData(entry.path()));
    }
    return files;
  };
  // A snapshot of the outside folder, compared after each case to show that nothing outside was
  // read into or changed.
  const auto before = outsideFiles();
  struct Case {
    const char* name;
    std::function<void()> plant;
  } cases[] = {
      {"chat folder",
       [&] { std::filesystem::create_directory_symlink(outside.path(), documents("chat")); }},
      {"chat file",
       [&] {
         FileManager::createDirectory(documents("chat"));
         std::filesystem::create_symlink(outside / "note.json", documents("chat/note.json"));
       }},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    reports.clear();
    FileManager::removeItem(root.path());
    FileManager::createDirectory(documents(""));
    // Either the chat folder or the note file itself becomes a link to the outside folder.
    testCase.plant();
    NoteStorage fresh;
    // A read, a write and a removal are all tried through the link; the last report names the
    // symbolic link, and the outside files stay the same.
    EXPECT_EQ(fresh.readNow(key), std::nullopt);
    fresh.writeNow(Note{"planted", 2}, key);
    fresh.writeNow(std::nullopt, key);
    const auto errors = reports.errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().domain().find("Symbolic Link"), std::string::npos)
        << errors.back().domain();
    EXPECT_EQ(outsideFiles(), before);
  }

  // Pictures are written through Files directly.
  FileManager::removeItem(root.path());
  FileManager::createDirectory(documents(""));
  std::filesystem::create_directory_symlink(outside.path(), documents("attachment"));
  const FilePath picture{"attachment/picture", Directory::documents};
  try {
    // `Files::live` does not follow a linked folder either: the write fails with `ELOOP`, and the
    // removal throws.
    Files::live().writeData(dataFromString("new"), picture);
    ADD_FAILURE() << "written through a link";
  } catch (const Error& error) {
    EXPECT_EQ(error.code(), ELOOP);
  }
  EXPECT_THROW(Files::live().removeData(picture), Error);
  EXPECT_EQ(outsideFiles(), before);
}

TEST_F(FileStorageTest, AWriteNeverReplacesAnUndecodableFileItHasNotRead) {
  FileManager::createDirectory(documents("chat"));
  FileManager::write(documents("chat/note.json"), dataFromString("old, not json"));
  NoteStorage storage;
  // Before writing, the old file is read, reported once and moved aside, so the folder ends up
  // with the new file and the old bytes under another name.
  storage.writeNow(Note{"new", 1}, key);
  EXPECT_EQ(storage.readNow(key), (Note{"new", 1}));
  EXPECT_EQ(reports.errors().size(), 1u);
  const auto names = chatFolder();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "note.json");
  EXPECT_EQ(FileManager::readData(documents("chat/" + names[1])), dataFromString("old, not json"));

  // A good file is read once to check it, then written over without a copy.
  storage.writeNow(Note{"newer", 2}, key);
  NoteStorage another;
  // A second instance with no record of the file still reads and checks it; the file is good, so
  // there is no copy and no new report.
  another.writeNow(Note{"newest", 3}, key);
  EXPECT_EQ(chatFolder().size(), 2u);
  EXPECT_EQ(reports.errors().size(), 1u);
}

TEST_F(FileStorageTest, WhenTheFileCannotBeKeptAsideNothingIsWrittenOverIt) {
  FileManager::createDirectory(documents("chat"));
  FileManager::write(documents("chat/note.json"), dataFromString("precious"));
  Files files = Files::live();
  // Moving aside is made to fail, so the storage must not write; this gives two reports, the
  // decode failure and a write failure that ends with the capitalized cause.
  files.moveAside = [](const URLRepresantable&) -> URL {
    throw Error::described("Test", 1, "cannot rename");
  };
  NoteStorage storage(files);
  storage.writeNow(Note{"new", 1}, key);
  EXPECT_EQ(FileManager::readData(documents("chat/note.json")), dataFromString("precious"));
  const auto domains = reports.domains();
  ASSERT_EQ(domains.size(), 2u);
  EXPECT_TRUE(domains[0].starts_with("[Assertion]: Failed To Decode At: ")) << domains[0];
  EXPECT_TRUE(domains[1].starts_with("[Assertion]: Failed To Write To: ")) << domains[1];
  EXPECT_TRUE(domains[1].ends_with("Cannot Rename")) << domains[1];
}

// A write of the bytes the file holds, as the storage read or wrote them, is
// not made; one that differs, one after a failed write, and one after the
// file was removed or changed by hand are.
TEST_F(FileStorageTest, BytesTheFileHoldsAreNotWrittenAgain) {
  auto writes = std::make_shared<std::vector<std::string>>();
  auto failing = std::make_shared<bool>(false);
  Files files = Files::live();
  // Every write attempt is recorded, even one that fails; when `failing` is set, the error is
  // thrown before the real write, so the file stays as it was.
  files.writeData = [live = files.writeData, writes, failing](const Data& data,
                                                              const URLRepresantable& target) {
    writes->push_back(stringFromData(data));
    if (*failing) throw Error::described(FileManager::kErrorDomain, ENOSPC, "no room");
    live(data, target);
  };
  const std::filesystem::path file = documents("chat/note.json");
  {
    // The same value twice from one instance gives one write; the block ends that instance before
    // the next one starts.
    NoteStorage first(files);
    first.writeNow(Note{"a", 1}, key);
    first.writeNow(Note{"a", 1}, key);
  }
  EXPECT_EQ(writes->size(), 1u) << "the same value again";

  NoteStorage storage(files);
  ASSERT_EQ(storage.readNow(key), (Note{"a", 1}));
  // A new instance that read the value skips writing the same value back; a different value is
  // written (2).
  storage.writeNow(Note{"a", 1}, key);
  EXPECT_EQ(writes->size(), 1u) << "the value as it was read";
  storage.writeNow(Note{"b", 2}, key);
  EXPECT_EQ(writes->size(), 2u);

  *failing = true;
  // The failed write still counts (3). The same value is then written again (4), because a failed
  // write leaves no record of what the file holds.
  storage.writeNow(Note{"c", 3}, key);
  *failing = false;
  storage.writeNow(Note{"c", 3}, key);
  EXPECT_EQ(writes->size(), 4u) << "after a failed write";

  std::filesystem::remove(file);
  // Removing the file or changing it outside the storage forces the write again (5, then 6).
  storage.writeNow(Note{"c", 3}, key);
  EXPECT_EQ(writes->size(), 5u) << "after a removal by hand";
  FileManager::writeAtomically(file, dataFromString("{}"));
  storage.writeNow(Note{"c", 3}, key);
  EXPECT_EQ(writes->size(), 6u) << "after a change by hand";
  EXPECT_EQ(storage.readNow(key), (Note{"c", 3}));
}

TEST_F(FileStorageTest, EncodingAndWritingFailuresAreReportedAndKeepTheOldFile) {
  NoteStorage storage;
  storage.writeNow(Note{"good", 1}, key);
  // Text that is not UTF-8 cannot be coded as JSON.
  storage.writeNow(Note{"bad \xFF", 2}, key);
  EXPECT_EQ(storage.readNow(key), (Note{"good", 1}));
  // A file where the folder should be.
  FileManager::write(documents("blocked"), dataFromString("x"));
  storage.writeNow(Note{"n", 3}, FilePath{"blocked/note.json", Directory::documents});
  // A path that leaves its root.
  storage.writeNow(Note{"n", 4}, FilePath{"../escape.json", Directory::documents});
  // The escaping path is refused before anything is written outside the root.
  EXPECT_FALSE(FileManager::fileExists(root / "escape.json"));

  const auto domains = reports.domains();
  // Three reports, one per failure above; `capitalizedWords` also turns "file" in the URL into
  // "File".
  ASSERT_EQ(domains.size(), 3u);
  for (const auto& domain : domains) {
    EXPECT_TRUE(domain.starts_with("[Assertion]: Failed To Write To: File:///")) << domain;
  }
}

// "t<thread>/<index>.json" in documents.
FilePath threadFile(int thread, int index) {
  std::string file = "t";
  file += std::to_string(thread);
  file += '/';
  file += std::to_string(index);
  file += ".json";
  // For example, thread 3 and index 7 give "t3/7.json".
  return FilePath{file, Directory::documents};
}

TEST_F(FileStorageTest, WritesFromManyThreadsLoseNothing) {
  NoteStorage storage;
  constexpr int kThreads = 8;
  constexpr int kWrites = 10;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kWrites; ++i) {
        const FilePath own = threadFile(t, i);
        // Each thread makes blocking writes to its own ten files and queued writes to the shared
        // key.
        storage.writeNow(Note{"own", i}, own);
        storage.write(Note{"shared", t * 1000 + i}, key);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kWrites; ++i) {
      const FilePath own = threadFile(t, i);
      EXPECT_EQ(storage.readNow(own), (Note{"own", i}));
    }
  }
  auto shared = storage.readNow(key);
  ASSERT_TRUE(shared.has_value());
  // Counts are t × 1000 + i, so a remainder of 9 means the final value is some thread's last
  // write, for example 5009.
  EXPECT_EQ(shared->count % 1000, kWrites - 1);  // the last write of some thread
  EXPECT_TRUE(reports.errors().empty());
  // Clears whatever the queued writes left on the main queue before the fixture is torn down.
  MainQueue::shared().runUntilIdle();
}

TEST_F(FileStorageTest, URLKeysWork) {
  FileStorage<URL, std::vector<int>> storage;
  const URL url = URL::fileURLWithPath((root / "list.json").string());
  storage.writeNow(std::vector<int>{1, 2, 3}, url);
  EXPECT_EQ(storage.readNow(url), (std::vector<int>{1, 2, 3}));
  // Any coded value and any file URL work as key; the vector is stored as compact JSON.
  EXPECT_EQ(stringFromData(FileManager::readData(root / "list.json")), "[1,2,3]");
}

}  // namespace
}  // namespace tz
