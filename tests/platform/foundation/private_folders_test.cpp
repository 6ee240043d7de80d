/*
 * Checks that files and folders under the data root are private and guarded against symbolic
 * links. The PrivateFoldersTest fixture points the data root at the root subfolder of a fresh
 * TemporaryFolder in SetUp and clears the override in TearDown. outside() is a sibling folder
 * where normal rules apply. The tests cover modes under several umasks, refusal of planted links
 * with ELOOP, one DataFolderLock per folder, and tidyDataFolder removing interrupted writes and
 * tightening modes.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <map>

#include "foundation/data_folder_lock.h"
#include "foundation/data_root.h"
#include "foundation/error.h"
#include "foundation/file_manager.h"
#include "foundation/user_defaults.h"
#include "temporary_folder.h"

namespace tz {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryFolder;

// lstat, not stat, so a link reports its own mode and not its target's; only the permission bits
// are kept, and a failed call leaves the zeroed info, giving 0.
mode_t modeOf(const fs::path& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info.st_mode & 07777;
}

// Points the data root into a fresh folder for one test.
class PrivateFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override { setDataRootOverride(root()); }
  void TearDown() override { setDataRootOverride(std::nullopt); }
  fs::path root() const { return folder / "root"; }
  fs::path outside() const { return folder / "outside"; }

  // Every file below `path` with its content, links as their targets.
  static std::map<std::string, std::string> snapshot(const fs::path& path) {
    std::map<std::string, std::string> files;
    // recursive_directory_iterator does not follow directory links by default, so a linked folder
    // is recorded by its target and not entered.
    for (const auto& entry : fs::recursive_directory_iterator(path)) {
      const auto name = entry.path().lexically_relative(path).string();
      if (entry.is_symlink()) {
        files[name] = "-> " + fs::read_symlink(entry.path()).string();
      } else if (entry.is_regular_file()) {
        files[name] = stringFromData(FileManager::readData(entry.path()));
      } else {
        files[name] = "folder";
      }
    }
    return files;
  }

  TemporaryFolder folder;
};

TEST_F(PrivateFoldersTest, EverythingWrittenInTheDataFolderIsPrivateWhateverTheUmask) {
  // Each umask, from fully open 000 to strict 077, must give the same private modes inside the
  // data root.
  for (mode_t mask : {mode_t{000}, mode_t{022}, mode_t{077}}) {
    SCOPED_TRACE("umask " + std::to_string(mask));
    // Both trees are cleared each round, so every file is newly created under the current umask.
    fs::remove_all(root());
    fs::remove_all(outside());
    // umask is process-wide, so the old value is put back once the writes are done.
    const mode_t previous = ::umask(mask);

    FileManager::createDirectory(root() / "documents" / "chat");
    FileManager::writeAtomically(root() / "documents" / "chat" / "metas.json",
                                 dataFromString("[]"));
    FileManager::write(root() / "plain", dataFromString("x"));
    FileManager::append(root() / "sdk-logs.jsonl", dataFromString("{}\n"));
    // A file made readable to others by an earlier version is tightened when rewritten.
    ::chmod((root() / "plain").c_str(), 0644);
    FileManager::writeAtomically(root() / "plain", dataFromString("y"));
    {
      UserDefaults defaults(root() / "defaults.json");
      defaults.set("a", 1);
      ASSERT_TRUE(defaults.synchronize());
    }
    // With umask 022 the outside file should be 0644, with 077 it should be 0600, and with 000 it
    // should be 0666.
    fs::create_directories(outside());
    FileManager::writeAtomically(outside() / "snapshot.png", dataFromString("png"));
    ::umask(previous);

    for (const auto& folderPath : {root(), root() / "documents", root() / "documents" / "chat"}) {
      EXPECT_EQ(modeOf(folderPath), 0700u) << folderPath;
    }
    for (const char* file :
         {"documents/chat/metas.json", "plain", "sdk-logs.jsonl", "defaults.json"}) {
      EXPECT_EQ(modeOf(root() / file), 0600u) << file;
    }
    // Outside the app's folders a new file follows the umask.
    EXPECT_EQ(modeOf(outside() / "snapshot.png"), 0666u & ~mask);
  }
}

TEST_F(PrivateFoldersTest, PlantedLinksAreRefusedAndNothingOutsideChanges) {
  FileManager::createDirectory(root() / "documents");
  fs::create_directories(outside());
  FileManager::write(outside() / "victim", dataFromString("outside"));
  // Plants one folder link and two file links inside the data root, all pointing outside; the
  // snapshot of the outside tree later proves that nothing there changed.
  fs::create_directory_symlink(outside(), root() / "documents" / "chat");
  fs::create_symlink(outside() / "victim", root() / "documents" / "metas.json");
  fs::create_symlink(outside() / "victim", root() / "defaults.json");
  const auto before = snapshot(outside());
  const auto chat = root() / "documents" / "chat";
  const auto linkedFile = root() / "documents" / "metas.json";

  // Each operation reaches a path through a link, either a linked folder on the way or a linked
  // final entry, and must throw an Error with code ELOOP whose text mentions a symbolic link.
  const std::vector<std::pair<std::string, std::function<void()>>> operations = {
      {"atomic write into a linked folder",
       [&] { FileManager::writeAtomically(chat / "metas.json", dataFromString("[]")); }},
      {"atomic write over a linked file",
       [&] { FileManager::writeAtomically(linkedFile, dataFromString("[]")); }},
      {"plain write into a linked folder",
       [&] { FileManager::write(chat / "new", dataFromString("x")); }},
      {"plain write through a linked file",
       [&] { FileManager::write(linkedFile, dataFromString("x")); }},
      {"append into a linked folder",
       [&] { FileManager::append(chat / "log", dataFromString("x")); }},
      {"append through a linked file",
       [&] { FileManager::append(linkedFile, dataFromString("x")); }},
      {"folder inside a linked folder", [&] { FileManager::createDirectory(chat / "sub"); }},
      {"read through a linked folder", [&] { (void)FileManager::readData(chat / "victim"); }},
      {"read through a linked file", [&] { (void)FileManager::readData(linkedFile); }},
      {"remove in a linked folder", [&] { FileManager::removeItem(chat / "victim"); }},
      {"move out of a linked folder",
       [&] { FileManager::moveItem(chat / "victim", root() / "taken"); }},
      {"move into a linked folder",
       [&] { FileManager::moveItem(root() / "documents", chat / "moved"); }},
  };
  for (const auto& [name, operation] : operations) {
    SCOPED_TRACE(name);
    try {
      operation();
      ADD_FAILURE() << "not refused";
    } catch (const Error& error) {
      EXPECT_EQ(error.code(), ELOOP);
      EXPECT_NE(error.localizedDescription().find("symbolic link"), std::string::npos)
          << error.localizedDescription();
    }
  }
  {
    // UserDefaults reports the refused write by returning false from synchronize instead of
    // throwing.
    UserDefaults defaults(root() / "defaults.json");
    defaults.set("a", 1);
    EXPECT_FALSE(defaults.synchronize());
  }
  // The links must still exist afterwards: a refused operation does not replace them with real
  // files.
  EXPECT_EQ(snapshot(outside()), before);
  EXPECT_TRUE(fs::is_symlink(chat));
  EXPECT_TRUE(fs::is_symlink(linkedFile));
}

TEST_F(PrivateFoldersTest, OneLockPerDataFolder) {
  // acquire creates the folder at 0700 and the lock file at 0600, and it returns nullptr, not an
  // error, when the folder is already locked.
  auto first = DataFolderLock::acquire(root());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(modeOf(root()), 0700u);
  EXPECT_EQ(modeOf(root() / DataFolderLock::kLockFileName), 0600u);
  // While first is alive, a second acquire in the same process is refused; a different folder is
  // locked on its own.
  EXPECT_EQ(DataFolderLock::acquire(root()), nullptr);
  EXPECT_NE(DataFolderLock::acquire(folder / "other"), nullptr);
  // Resetting the owner releases the lock, so the folder can be acquired again.
  first.reset();
  EXPECT_NE(DataFolderLock::acquire(root()), nullptr);
}

// The folder itself is locked, so a lock file that is gone (or could not be
// made on a full disk) lets no second process in; a process that locks only
// the file, as earlier versions do, still keeps this one out.
TEST_F(PrivateFoldersTest, TheFolderItselfIsLockedAndTheLockFileStillCounts) {
  auto first = DataFolderLock::acquire(root());
  ASSERT_NE(first, nullptr);
  fs::remove(root() / DataFolderLock::kLockFileName);
  EXPECT_EQ(DataFolderLock::acquire(root()), nullptr);
  first.reset();

  // Stands for another process that locks only the lock file with flock; LOCK_NB keeps the test
  // from blocking, and acquire must still refuse.
  const int earlier =
      ::open((root() / DataFolderLock::kLockFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(earlier, 0);
  ASSERT_EQ(::flock(earlier, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(DataFolderLock::acquire(root()), nullptr);
  ::close(earlier);
  EXPECT_NE(DataFolderLock::acquire(root()), nullptr);
}

TEST_F(PrivateFoldersTest, LinkInPlaceOfTheLockFileIsRefused) {
  fs::create_directories(root());
  fs::create_directories(outside());
  // The link points at a file that does not exist; acquire must throw instead of creating that
  // file through the link.
  fs::create_symlink(outside() / "planted", root() / DataFolderLock::kLockFileName);
  EXPECT_THROW(DataFolderLock::acquire(root()), Error);
  EXPECT_FALSE(fs::exists(outside() / "planted"));
}

TEST_F(PrivateFoldersTest, TidyingRemovesInterruptedWritesOnlyAndTightensModes) {
  TemporaryFolder scratch;
  // Maps each planted path to whether tidying keeps it. In these samples only the names shaped
  // .<name>.tmp-<six letters or digits> go; no name before .tmp, five characters, no leading dot,
  // or a dash in the suffix keep the file.
  const std::map<std::string, bool> files = {
      {".metas.json.tmp-AbC123", false},
      {"documents/chat/.0F8E2B4C-6A1D-4E3F-9B7A-2C5D8E1F4A6B.tmp-x9Y8z7", false},
      {"metas.json", true},
      {".tmp-ABCDEF", true},
      {".x.tmp-ABCDE", true},
      {"a.tmp-ABCDEF", true},
      {".x.tmp-ABC-EF", true},
      {"defaults.json.corrupt", true},
  };
  // The tree is built in scratch first, then the rename puts it in place as the data root.
  for (const auto& [name, kept] : files) scratch.write(fs::path("root") / name, "data");
  fs::rename(scratch / "root", root());
  scratch.write("outside/.victim.tmp-ABCDEF", "outside");
  // A link inside the root leads to a folder holding a matching temporary name; tidying must
  // neither delete that file nor chmod that folder.
  fs::create_directory_symlink(scratch / "outside", root() / "linked");
  ::chmod((scratch / "outside").c_str(), 0755);
  ::chmod(root().c_str(), 0755);
  ::chmod((root() / "documents").c_str(), 0755);
  ::chmod((root() / "metas.json").c_str(), 0644);

  auto lock = DataFolderLock::acquire(root());
  ASSERT_NE(lock, nullptr);
  // tidyDataFolder is given the held lock and returns how many files it removed, here the two
  // interrupted writes.
  EXPECT_EQ(tidyDataFolder(*lock), 2u);
  for (const auto& [name, kept] : files) {
    EXPECT_EQ(fs::exists(root() / name), kept) << name;
  }
  EXPECT_TRUE(fs::exists(scratch / "outside" / ".victim.tmp-ABCDEF"));
  EXPECT_EQ(modeOf(root()), 0700u);
  EXPECT_EQ(modeOf(root() / "documents"), 0700u);
  EXPECT_EQ(modeOf(root() / "metas.json"), 0600u);
  EXPECT_EQ(modeOf(scratch / "outside"), 0755u) << "a linked folder is not changed";
}

}  // namespace
}  // namespace tz
