/*
 * Tests UserDefaults, a store that keeps typed property-list values in memory and writes them to
 * one JSON file, each value tagged with its type. Most cases follow a value from set() to disk and
 * back through a new instance on the same file. Others check that getters answer only for their
 * own type, that an undecodable file is moved aside under a numbered .corrupt name and reported,
 * and that values nested too deeply are refused. The rest check that writes hold up under threads,
 * failed writes and each way the process can end.
 */
#include "foundation/user_defaults.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "foundation/data_root.h"
#include "foundation/diagnostics.h"
#include "foundation/file_manager.h"
#include "hostile_json.h"
#include "temporary_folder.h"

namespace tz {
namespace {

using testing::TemporaryFolder;

// Every atomic write renames a new file into place, so the inode tells
// whether the file was written.
ino_t inodeOf(const std::filesystem::path& file) {
  // Zero-initialised, so a failed stat gives inode 0 rather than garbage.
  struct stat info {};
  ::stat(file.c_str(), &info);
  return info.st_ino;
}

PropertyListDictionary sampleValues() {
  // One value of each stored type. 9007199254740993 is 2^53 + 1, which a double cannot hold, so it
  // checks that integers keep all 64 bits. The fractional date checks that sub-second time
  // survives.
  return {
      {"text", "héllo"},
      {"flag", true},
      {"count", std::int64_t{-42}},
      {"big", std::int64_t{9007199254740993}},
      {"ratio", 0.25},
      {"whole double", 3.0},
      {"blob", Data{0, 1, 2, 255}},
      {"when", Date::fromReferenceDate(725846400.5)},
      {"list", PropertyListArray{"a", 1, false, Data{9}}},
      {"nested", PropertyListDictionary{{"inner", PropertyListDictionary{{"d", Date()}}}}},
  };
}

TEST(UserDefaultsTest, ValuesSurviveARestartWithTheirTypes) {
  TemporaryFolder folder;
  const auto file = folder / "prefs" / "defaults.json";
  {
    UserDefaults defaults(file);
    for (const auto& [key, value] : sampleValues()) defaults.set(key, value);
    // Setting and then removing a key must leave no trace for the next instance.
    defaults.set("gone", "soon");
    defaults.remove("gone");
    EXPECT_EQ(defaults.lastWriteError(), std::nullopt);
  }
  UserDefaults restarted(file);
  // The whole dictionary compares equal, so every value returns with the type it was set with, not
  // just an equal number or text.
  EXPECT_EQ(restarted.dictionaryRepresentation(), sampleValues());
  EXPECT_EQ(restarted.date("when"), Date::fromReferenceDate(725846400.5));
  EXPECT_EQ(restarted.data("blob"), (Data{0, 1, 2, 255}));
  EXPECT_EQ(restarted.integer("big"), 9007199254740993);
  EXPECT_EQ(restarted.object("gone"), std::nullopt);
}

TEST(UserDefaultsTest, GettersAreStrictByType) {
  auto defaults = UserDefaults::inMemory();
  for (const auto& [key, value] : sampleValues()) defaults->set(key, value);
  defaults->set("number text", "1");
  defaults->set("one", 1);

  struct Row {
    const char* key;
    bool string, boolean, integer, doubleValue, data, date, array, dictionary;
  };
  // Each row marks which getters answer for the key. Only an integer widens, since it can also be
  // read as a double. A string holding digits is still only a string.
  const Row rows[] = {
      {"text", true, false, false, false, false, false, false, false},
      {"number text", true, false, false, false, false, false, false, false},
      {"flag", false, true, false, false, false, false, false, false},
      {"one", false, false, true, true, false, false, false, false},
      {"ratio", false, false, false, true, false, false, false, false},
      {"blob", false, false, false, false, true, false, false, false},
      {"when", false, false, false, false, false, true, false, false},
      {"list", false, false, false, false, false, false, true, false},
      {"nested", false, false, false, false, false, false, false, true},
      {"missing", false, false, false, false, false, false, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(defaults->string(row.key).has_value(), row.string);
    EXPECT_EQ(defaults->boolean(row.key).has_value(), row.boolean);
    EXPECT_EQ(defaults->integer(row.key).has_value(), row.integer);
    EXPECT_EQ(defaults->doubleValue(row.key).has_value(), row.doubleValue);
    EXPECT_EQ(defaults->data(row.key).has_value(), row.data);
    EXPECT_EQ(defaults->date(row.key).has_value(), row.date);
    EXPECT_EQ(defaults->array(row.key).has_value(), row.array);
    EXPECT_EQ(defaults->dictionary(row.key).has_value(), row.dictionary);
  }
  EXPECT_EQ(defaults->doubleValue("one"), 1.0);
  EXPECT_EQ(defaults->boolean("flag"), true);
  // A whole double stays a double: it is not an integer.
  EXPECT_EQ(defaults->integer("whole double"), std::nullopt);
  // Replacing a value changes its type.
  defaults->set("flag", "yes");
  EXPECT_EQ(defaults->boolean("flag"), std::nullopt);
  EXPECT_EQ(defaults->string("flag"), "yes");
}

TEST(UserDefaultsTest, EveryChangeIsOnDiskAtOnce) {
  TemporaryFolder folder;
  const auto file = folder / "defaults.json";
  UserDefaults defaults(file);
  // No file exists until the first change.
  EXPECT_FALSE(FileManager::fileExists(file));
  defaults.set("a", 1);
  // Each check reads through a new instance on the same file, right after set() or remove().
  EXPECT_EQ(UserDefaults(file).integer("a"), 1);
  defaults.set("a", 2);
  EXPECT_EQ(UserDefaults(file).integer("a"), 2);
  defaults.remove("a");
  EXPECT_EQ(UserDefaults(file).object("a"), std::nullopt);
}

TEST(UserDefaultsTest, SettingTheSameValueAgainDoesNotRewriteTheFile) {
  TemporaryFolder folder;
  const auto file = folder / "defaults.json";
  UserDefaults defaults(file);
  defaults.set("a", 1);
  ASSERT_TRUE(defaults.synchronize());
  // Every write gives the file a new inode, so an unchanged inode means the equal value caused no
  // write.
  const ino_t first = inodeOf(file);
  defaults.set("a", 1);
  ASSERT_TRUE(defaults.synchronize());
  EXPECT_EQ(inodeOf(file), first);
  defaults.set("a", 1.0);  // another type is another value
  ASSERT_TRUE(defaults.synchronize());
  // 1.0 differs from 1 by type, so it is written and reads back only as a double.
  EXPECT_NE(inodeOf(file), first);
  EXPECT_EQ(UserDefaults(file).doubleValue("a"), 1.0);
  EXPECT_EQ(UserDefaults(file).integer("a"), std::nullopt);
}

TEST(UserDefaultsTest, AnUndecodableFileIsMovedAsideAndDefaultsStartEmpty) {
  // Each content fails at a different step: JSON syntax, the missing values object, the type tag,
  // the data encoding, an unknown type name, and a value that does not match its tag.
  const std::pair<const char*, const char*> cases[] = {
      {"not json", "{\"values\": "},
      {"no values", "{\"version\": 1}"},
      {"untagged value", R"({"version":1,"values":{"a":1}})"},
      {"bad data", R"({"version":1,"values":{"a":{"type":"data","value":"***"}}})"},
      {"unknown type", R"({"version":1,"values":{"a":{"type":"color","value":1}}})"},
      {"type mismatch", R"({"version":1,"values":{"a":{"type":"bool","value":"yes"}}})"},
  };
  for (const auto& [name, content] : cases) {
    SCOPED_TRACE(name);
    TemporaryFolder folder;
    const auto file = folder / "defaults.json";
    FileManager::write(file, dataFromString(content));
    // Cleared so the count below sees only the failure from this load.
    clearRecordedFailures();
    UserDefaults defaults(file);
    EXPECT_TRUE(defaults.dictionaryRepresentation().empty());
    // The moved copy keeps the original bytes unchanged.
    EXPECT_EQ(FileManager::contents(folder / "defaults.json.corrupt"), dataFromString(content));
    EXPECT_EQ(defaults.keptAside(), folder / "defaults.json.corrupt") << "for the app to say so";
    const auto failures = recordedFailures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].domain, "UserDefaults");
    EXPECT_NE(failures[0].message.find(" is unreadable ("), std::string::npos);
    EXPECT_NE(failures[0].message.find("moved to " + (folder / "defaults.json.corrupt").string()),
              std::string::npos);
    // After the reset the store works normally: set() writes a new file, and reopening finds
    // nothing to move aside.
    defaults.set("fresh", true);
    UserDefaults reopened(file);
    EXPECT_EQ(reopened.boolean("fresh"), true);
    EXPECT_EQ(reopened.keptAside(), std::nullopt);
  }
}

// A tagged value nested `depth` arrays deep.
std::string taggedArrays(std::size_t depth) {
  // Each level adds two JSON containers, the tag object and its array, so the text nests about
  // twice depth deep around the inner integer.
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += R"({"type":"array","value":[)";
  text += R"({"type":"integer","value":1})";
  for (std::size_t i = 0; i < depth; ++i) text += "]}";
  return text;
}

TEST(UserDefaultsTest, HostileFilesAreReadOrKeptAsideNeverCrash) {
  struct Case {
    std::string name;
    std::string content;
    bool readable;
  };
  // A file 20,000 tagged arrays deep must be moved aside without crashing, while one 100 deep is
  // read.
  std::vector<Case> cases = {
      {"tagged arrays 20,000 deep", R"({"version":1,"values":{"a":)" + taggedArrays(20'000) + "}}",
       false},
      {"tagged arrays 100 deep", R"({"version":1,"values":{"a":)" + taggedArrays(100) + "}}", true},
  };
  // Each hostile JSON value sits under a string tag. It is readable only if the parser accepts it
  // and it is a JSON string, one starting with '"'.
  for (const auto& value : testing::hostileJsonValues()) {
    cases.push_back({value.name + " as a value",
                     R"({"version":1,"values":{"a":{"type":"string","value":)" + value.json + "}}}",
                     value.readable && value.json.front() == '"'});
  }
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    TemporaryFolder folder;
    const auto file = folder / "defaults.json";
    FileManager::write(file, dataFromString(testCase.content));
    {
      UserDefaults defaults(file);
      EXPECT_EQ(defaults.object("a").has_value(), testCase.readable);
      EXPECT_EQ(FileManager::fileExists(folder / "defaults.json.corrupt"), !testCase.readable);
      // Setting a key after the load checks that the store still writes, whether or not the file
      // was moved aside.
      defaults.set("fresh", true);
    }
    if (!testCase.readable) {
      EXPECT_EQ(FileManager::contents(folder / "defaults.json.corrupt"),
                dataFromString(testCase.content));
    }
    UserDefaults reopened(file);
    EXPECT_EQ(reopened.boolean("fresh"), true);
    EXPECT_EQ(reopened.object("a").has_value(), testCase.readable);
  }
}

TEST(UserDefaultsTest, ChangesReachTheFileBySynchronizeTheDestructorOrTheEndOfTheProcess) {
  TemporaryFolder folder;
  const auto file = folder / "defaults.json";
  // Reads the count straight from the file's JSON, outside UserDefaults, so it shows only what has
  // reached disk.
  auto storedCount = [&] {
    auto json = parseJson(FileManager::readData(file));
    return json["values"]["count"]["value"].get<int>();
  };
  {
    UserDefaults defaults(file);
    // synchronize() must leave the 500th value on disk. The next 500 can only reach the file
    // through the destructor at the closing brace.
    for (int i = 1; i <= 500; ++i) defaults.set("count", i);
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(storedCount(), 500);
    for (int i = 501; i <= 1000; ++i) defaults.set("count", i);
  }
  EXPECT_EQ(storedCount(), 1000);

  // A process that ends without destroying its instance loses nothing, by
  // exit or by quick_exit (which skips the static objects' destruction).
  const struct {
    const char* name;
    void (*end)(int);
  } ends[] = {{"exit", std::exit}, {"quick_exit", std::quick_exit}};
  // Each child writes the next 1000 numbers, so the file must show 2000 after the first child and
  // 3000 after the second.
  int last = 1000;
  for (const auto& end : ends) {
    SCOPED_TRACE(end.name);
    const int first = last + 1;
    last += 1000;
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The instance is leaked, so no destructor runs, and only work done as the process ends can
      // store the last value.
      static UserDefaults* kept = new UserDefaults(file);  // never destroyed
      for (int i = first; i <= last; ++i) kept->set("count", i);
      end.end(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(storedCount(), last);
  }
}

TEST(UserDefaultsTest, AnEarlierCorruptCopyIsNotOverwritten) {
  TemporaryFolder folder;
  const auto file = folder / "defaults.json";
  // Neither content is JSON, so each load moves the file aside. The second copy must take a
  // numbered name rather than replace the first.
  for (const char* content : {"first", "second"}) {
    FileManager::write(file, dataFromString(content));
    UserDefaults defaults(file);
  }
  EXPECT_EQ(FileManager::contents(folder / "defaults.json.corrupt"), dataFromString("first"));
  EXPECT_EQ(FileManager::contents(folder / "defaults.json.corrupt.1"), dataFromString("second"));
}

// A file that goes bad at every launch leaves at most three copies: the first
// two stay, the newest takes the last place.
TEST(UserDefaultsTest, KeptAsideCopiesStayFewAndTheFirstAreKept) {
  TemporaryFolder folder;
  const auto file = folder / "defaults.json";
  for (const char* content : {"first", "second", "third", "fourth", "fifth"}) {
    FileManager::write(file, dataFromString(content));
    UserDefaults defaults(file);
    EXPECT_TRUE(defaults.dictionaryRepresentation().empty());
  }
  // defaults.json itself is gone because nothing was set after the fifth move. The third and
  // fourth contents each took .corrupt.2 and were replaced in turn.
  EXPECT_EQ(FileManager::contentsOfDirectory(folder.path()),
            (std::vector<std::string>{"defaults.json.corrupt", "defaults.json.corrupt.1",
                                      "defaults.json.corrupt.2"}));
  EXPECT_EQ(FileManager::contents(folder / "defaults.json.corrupt"), dataFromString("first"));
  EXPECT_EQ(FileManager::contents(folder / "defaults.json.corrupt.1"), dataFromString("second"));
  EXPECT_EQ(FileManager::contents(folder / "defaults.json.corrupt.2"), dataFromString("fifth"));
}

// `depth` arrays inside one another around `inner`.
PropertyListValue arraysAround(std::size_t depth, PropertyListValue inner) {
  // Each pass wraps the value in a one-element array, so depth 2 around 1 gives [[1]].
  for (std::size_t i = 0; i < depth; ++i) inner = PropertyListArray{std::move(inner)};
  return inner;
}

// Whatever set() takes is read back by the next instance; a value too deep
// for that is refused and the rest of the file is not lost.
TEST(UserDefaultsTest, WhatIsStoredIsReadBackAndTooDeepValuesAreRefused) {
  struct Case {
    const char* name;
    PropertyListValue value;
    bool stored;
  };
  // The limit counts the leaf. 126 arrays around a number, or 127 arrays with an empty one
  // innermost, make 127 levels and are stored; one more level is refused. The last case shows that
  // every item is checked, not only the first.
  const Case cases[] = {
      {"126 arrays around a number", arraysAround(126, 1), true},
      {"127 arrays around a number", arraysAround(127, 1), false},
      {"127 arrays, the innermost empty", arraysAround(126, PropertyListArray{}), true},
      {"128 arrays, the innermost empty", arraysAround(127, PropertyListArray{}), false},
      {"130 dictionaries deep",
       [] {
         PropertyListValue value = "leaf";
         for (int i = 0; i < 130; ++i) value = PropertyListDictionary{{"k", std::move(value)}};
         return value;
       }(),
       false},
      {"a deep item after a shallow one",
       PropertyListArray{1, PropertyListArray{}, arraysAround(200, 1)}, false},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    TemporaryFolder folder;
    const auto file = folder / "defaults.json";
    {
      UserDefaults defaults(file);
      defaults.set("kept", true);
      clearRecordedMisuse();
      // set() reports whether it stored the value, and a refused value is not kept in memory
      // either.
      EXPECT_EQ(defaults.set("deep", testCase.value), testCase.stored);
      EXPECT_EQ(defaults.object("deep").has_value(), testCase.stored);
      const auto refusals = recordedMisuse();
      if (testCase.stored) {
        EXPECT_TRUE(refusals.empty());
      } else {
        // A refusal is recorded as misuse, with the key in curly quotes.
        EXPECT_EQ(refusals,
                  (std::vector<MisuseReport>{
                      {"UserDefaults",
                       "the value for \u201cdeep\u201d is nested too deeply to be stored"}}));
      }
    }
    UserDefaults reopened(file);
    EXPECT_EQ(reopened.boolean("kept"), true);
    // The other key survives a refusal and the file stays decodable, so nothing is moved aside.
    EXPECT_EQ(reopened.object("deep") == testCase.value, testCase.stored);
    EXPECT_FALSE(FileManager::fileExists(folder / "defaults.json.corrupt"));
  }
}

// "t<thread>-<index>"
std::string threadKey(int thread, int index) {
  std::string key = "t";
  key += std::to_string(thread);
  key += '-';
  key += std::to_string(index);
  return key;
}

TEST(UserDefaultsTest, ConcurrentWritersLoseNothing) {
  TemporaryFolder folder;
  const auto file = folder / "defaults.json";
  UserDefaults defaults(file);
  // 8 threads each write 25 keys of their own plus the shared key, reading back and taking
  // snapshots in between, so reads race against writes.
  constexpr int kThreads = 8;
  constexpr int kWrites = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kWrites; ++i) {
        const std::string key = threadKey(t, i);
        defaults.set(key, i);
        EXPECT_EQ(defaults.integer(key), i);
        defaults.set("shared", t);
        (void)defaults.dictionaryRepresentation();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  UserDefaults restarted(file);
  // 8 × 25 thread keys plus "shared" give 201 entries. "shared" holds whichever thread wrote last,
  // so it is compared with the live instance rather than a fixed number.
  EXPECT_EQ(restarted.dictionaryRepresentation().size(), kThreads * kWrites + 1u);
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kWrites; ++i) {
      EXPECT_EQ(restarted.integer(threadKey(t, i)), i);
    }
  }
  EXPECT_EQ(restarted.object("shared"), defaults.object("shared"));
}

TEST(UserDefaultsTest, AFailedWriteIsReportedAndKeepsTheValueInMemory) {
  TemporaryFolder folder;
  // The file's folder is a plain file, so it cannot be created.
  FileManager::write(folder / "blocker", dataFromString("x"));
  UserDefaults defaults(folder / "blocker" / "defaults.json");
  clearRecordedFailures();
  defaults.set("a", 1);
  // The failed write still leaves the value readable in memory. lastWriteError names the path, and
  // the same description is recorded as one failure.
  EXPECT_EQ(defaults.integer("a"), 1);
  ASSERT_TRUE(defaults.lastWriteError().has_value());
  EXPECT_NE(defaults.lastWriteError()->localizedDescription().find("blocker"), std::string::npos);
  EXPECT_EQ(recordedFailures(),
            (std::vector<FailureReport>{
                {"UserDefaults", defaults.lastWriteError()->localizedDescription()}}));
}

TEST(UserDefaultsTest, StandardLivesUnderTheDataRootAndCanBeReplaced) {
  TemporaryFolder folder;
  setDataRootOverride(folder.path());
  // Clearing the shared instance first makes standard() build a new one under the data root
  // override.
  UserDefaults::setStandard(nullptr);
  auto standard = UserDefaults::standard();
  EXPECT_EQ(standard->file(), folder / "defaults.json");
  // Later calls return the same shared instance until setStandard changes it.
  EXPECT_EQ(UserDefaults::standard(), standard);
  standard->set("k", "v");
  EXPECT_EQ(UserDefaults(folder / "defaults.json").string("k"), "v");

  auto replacement = UserDefaults::inMemory();
  UserDefaults::setStandard(replacement);
  EXPECT_EQ(UserDefaults::standard(), replacement);
  EXPECT_EQ(UserDefaults::standard()->file(), std::nullopt);
  // Both resets leave later tests with the default shared instance and data root.
  UserDefaults::setStandard(nullptr);
  setDataRootOverride(std::nullopt);
}

}  // namespace
}  // namespace tz
