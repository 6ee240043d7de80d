/*
 * Exercises FileManager on a real TemporaryFolder: writing, reading, listing, moving and removing,
 * the errors these throw, and the name keepAside picks. The helper expectErrorNaming runs one
 * operation and requires an Error in FileManager's domain with a nonzero code and the path in its
 * text. Atomic writes are checked for leaving no temporary file, for keeping the replaced file's
 * permission bits, and for leaving the old target when the rename fails. The last test forks a
 * child that rewrites a large file until it is killed with SIGKILL, then checks that the target
 * holds one whole content.
 */
#include "foundation/file_manager.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include "foundation/error.h"
#include "foundation/kept_aside.h"
#include "foundation/process_info.h"
#include "temporary_folder.h"

namespace tz {
namespace {

using testing::TemporaryFolder;

// The error's description names the path, for every failing operation.
void expectErrorNaming(const std::function<void()>& operation, const std::string& path) {
  // If the operation returns normally, the helper records a failure and goes on; an exception of
  // any type other than Error escapes and fails the test.
  try {
    operation();
    ADD_FAILURE() << "no error for " << path;
  } catch (const Error& error) {
    EXPECT_EQ(error.domain(), FileManager::kErrorDomain);
    EXPECT_NE(error.code(), 0);
    EXPECT_NE(error.localizedDescription().find(path), std::string::npos)
        << error.localizedDescription();
  }
}

TEST(FileManagerTest, WritesReadsAndReplacesFiles) {
  TemporaryFolder folder;
  const auto file = folder / "a.json";
  EXPECT_FALSE(FileManager::fileExists(file));
  // contents gives nullopt for a missing file instead of throwing, unlike readData, which throws
  // in FailuresNameThePath.
  EXPECT_EQ(FileManager::contents(file), std::nullopt);

  FileManager::writeAtomically(file, dataFromString("first"));
  EXPECT_TRUE(FileManager::fileExists(file));
  EXPECT_FALSE(FileManager::isDirectory(file));
  EXPECT_EQ(FileManager::contents(file), dataFromString("first"));

  FileManager::writeAtomically(file, dataFromString("2"));
  EXPECT_EQ(FileManager::readData(file), dataFromString("2"));
  // An empty Data must also replace the file, so writing nothing is not treated as a no-op.
  FileManager::writeAtomically(file, Data{});
  EXPECT_EQ(FileManager::readData(file), Data{});

  // The plain write replaces the file too: the shorter "q" must leave no trailing "yz" from "xyz",
  // so the file is truncated, not overwritten in place.
  FileManager::write(folder / "plain", dataFromString("xyz"));
  FileManager::write(folder / "plain", dataFromString("q"));
  EXPECT_EQ(FileManager::readData(folder / "plain"), dataFromString("q"));
  // No temporary files stay behind.
  EXPECT_EQ(FileManager::contentsOfDirectory(folder.path()),
            (std::vector<std::string>{"a.json", "plain"}));
}

TEST(FileManagerTest, AtomicWriteKeepsPermissionBitsOfTheReplacedFile) {
  TemporaryFolder folder;
  const auto file = folder / "secret";
  FileManager::writeAtomically(file, dataFromString("a"));
  // A new file gets 0644 here; after the chmod to 0600, the next atomic write, which goes through
  // a rename, must carry 0600 over to the new file.
  EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(0644));
  std::filesystem::permissions(file, std::filesystem::perms(0600));
  FileManager::writeAtomically(file, dataFromString("b"));
  EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(0600));
}

TEST(FileManagerTest, FailedAtomicWriteLeavesTheTargetAndNoTemporaryFile) {
  TemporaryFolder folder;
  // A folder in the way of the rename: the write fails and the folder stays.
  const auto blocked = folder / "blocked";
  // The inner entry makes blocked a non-empty folder, and the later isDirectory check proves that
  // the failed write left its content alone.
  FileManager::createDirectory(blocked / "inner");
  expectErrorNaming([&] { FileManager::writeAtomically(blocked, dataFromString("x")); },
                    blocked.string());
  EXPECT_TRUE(FileManager::isDirectory(blocked / "inner"));
  // Only "blocked" is listed, so the failed write removed its temporary file.
  EXPECT_EQ(FileManager::contentsOfDirectory(folder.path()), (std::vector<std::string>{"blocked"}));
  // A missing folder.
  const auto orphan = folder / "missing" / "file";
  // The error must name the file's full path, not only the missing parent folder.
  expectErrorNaming([&] { FileManager::writeAtomically(orphan, dataFromString("x")); },
                    orphan.string());
}

TEST(FileManagerTest, FoldersAreCreatedListedMovedAndRemoved) {
  TemporaryFolder folder;
  const auto deep = folder / "a" / "b" / "c";
  FileManager::createDirectory(deep);
  FileManager::createDirectory(deep);  // existing is fine
  EXPECT_TRUE(FileManager::isDirectory(deep));
  // Passing false makes the call fail when the parent x does not exist, whereas the default call
  // above made a, b and c in one go.
  expectErrorNaming([&] { FileManager::createDirectory(folder / "x" / "y", false); },
                    (folder / "x" / "y").string());

  FileManager::write(deep / "2.txt", dataFromString("2"));
  FileManager::write(deep / "1.txt", dataFromString("1"));
  // 2.txt is written before 1.txt yet listed after it, so the listing comes back sorted by name,
  // not in creation order.
  EXPECT_EQ(FileManager::contentsOfDirectory(deep), (std::vector<std::string>{"1.txt", "2.txt"}));

  FileManager::moveItem(deep / "1.txt", deep / "3.txt");
  EXPECT_EQ(FileManager::readData(deep / "3.txt"), dataFromString("1"));
  EXPECT_FALSE(FileManager::fileExists(deep / "1.txt"));
  // Moving onto an existing file is refused and changes nothing.
  expectErrorNaming([&] { FileManager::moveItem(deep / "2.txt", deep / "3.txt"); },
                    (deep / "2.txt").string());
  EXPECT_EQ(FileManager::readData(deep / "3.txt"), dataFromString("1"));

  // One removeItem call removes the whole non-empty tree a/b/c.
  FileManager::removeItem(folder / "a");
  EXPECT_FALSE(FileManager::fileExists(folder / "a"));
}

// A file that cannot be moved aside (gone already) costs no earlier copy,
// even when every name is taken.
TEST(FileManagerTest, KeepingAsideAMissingFileRemovesNoCopy) {
  TemporaryFolder folder;
  const auto file = folder / "state.json";
  // All three candidate names are taken before keepAside is called.
  for (const char* name : {"state.json.corrupt", "state.json.corrupt.1", "state.json.corrupt.2"}) {
    FileManager::write(folder / name, dataFromString(name));
  }
  // The file itself is missing, so keepAside throws, and .corrupt.2 must still hold its old text
  // afterwards.
  EXPECT_THROW(keepAside(file), Error);
  EXPECT_EQ(FileManager::contents(folder / "state.json.corrupt.2"),
            dataFromString("state.json.corrupt.2"));

  FileManager::write(file, dataFromString("newest"));
  // With all three names taken, the newest file goes to .corrupt.2 and overwrites that copy, while
  // .corrupt keeps its own content.
  EXPECT_EQ(keepAside(file), folder / "state.json.corrupt.2");
  EXPECT_FALSE(FileManager::fileExists(file));
  EXPECT_EQ(FileManager::contents(folder / "state.json.corrupt.2"), dataFromString("newest"));
  EXPECT_EQ(FileManager::contents(folder / "state.json.corrupt"),
            dataFromString("state.json.corrupt"));
}

TEST(FileManagerTest, FailuresNameThePath) {
  TemporaryFolder folder;
  const auto missing = folder / "missing.json";
  expectErrorNaming([&] { FileManager::readData(missing); }, missing.string());
  expectErrorNaming([&] { FileManager::removeItem(missing); }, missing.string());
  expectErrorNaming([&] { FileManager::moveItem(missing, folder / "b"); }, missing.string());
  expectErrorNaming([&] { FileManager::contentsOfDirectory(missing); }, missing.string());
  // Reading a folder as if it were a file also fails, and the error names the folder.
  expectErrorNaming([&] { FileManager::readData(folder.path()); }, folder.path().string());
  FileManager::write(folder / "file", dataFromString("x"));
  expectErrorNaming([&] { FileManager::createDirectory(folder / "file"); },
                    (folder / "file").string());
  // contents gives nullopt for a folder rather than throwing.
  EXPECT_EQ(FileManager::contents(folder.path()), std::nullopt);
}

TEST(FileManagerTest, TemporaryDirectoryFollowsTMPDIR) {
  // The override decides what temporaryDirectory sees: an unset or an empty TMPDIR both fall back
  // to /tmp.
  ProcessInfo::setEnvironmentOverride("TMPDIR", "/var/tmp/tezmo-x");
  EXPECT_EQ(FileManager::temporaryDirectory(), "/var/tmp/tezmo-x");
  ProcessInfo::setEnvironmentOverride("TMPDIR", std::nullopt);
  EXPECT_EQ(FileManager::temporaryDirectory(), "/tmp");
  ProcessInfo::setEnvironmentOverride("TMPDIR", "");
  EXPECT_EQ(FileManager::temporaryDirectory(), "/tmp");
  // removeEnvironmentOverride, a separate call from setting nullopt, clears the override so it
  // does not reach later tests.
  ProcessInfo::removeEnvironmentOverride("TMPDIR");
}

// A child process rewrites a multi-megabyte file in a loop and is killed at a
// random moment; the target must always hold one of the two contents in full.
TEST(FileManagerTest, AtomicWriteSurvivesAProcessKilledMidWrite) {
  TemporaryFolder folder;
  const auto target = folder / "big.bin";
  // The two contents differ in size and in every byte, so a torn file can equal neither of them,
  // and a write of several megabytes lasts long enough to be cut off.
  const Data first(3 * 1024 * 1024, 'a');
  const Data second(4 * 1024 * 1024 + 17, 'b');
  FileManager::writeAtomically(target, first);

  std::mt19937 random(std::random_device{}());
  int interruptedWrites = 0;
  for (int round = 0; round < 8; ++round) {
    // The child sends one byte through this pipe just before each writeAtomically call, so the
    // parent knows when writes start.
    int progress[2];
    ASSERT_EQ(::pipe(progress), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child never leaves this loop: it ends only by the kill, or by _exit(2) if the pipe write
    // fails.
    if (child == 0) {
      ::close(progress[0]);
      for (int i = 0;; ++i) {
        const char tick = 'x';
        if (::write(progress[1], &tick, 1) != 1) ::_exit(2);
        // The contents alternate, so every write changes the file: i=0 writes second, i=1 writes
        // first, and so on.
        FileManager::writeAtomically(target, i % 2 ? first : second);
      }
    }
    ::close(progress[1]);
    // Let the child start a random number of writes, then kill it a random
    // few milliseconds later: at a random point inside a write.
    const int writes = std::uniform_int_distribution<int>(1, 3)(random);
    char tick;
    // Reading n ticks means the child has begun at least n writes; with writes=2 it has finished
    // the first write and started the second.
    for (int i = 0; i < writes; ++i) ASSERT_EQ(::read(progress[0], &tick, 1), 1);
    const auto delay =
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, 8000)(random));
    const auto until = std::chrono::steady_clock::now() + delay;
    while (std::chrono::steady_clock::now() < until) {
    }
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    // waitpid reaps the child, and its status shows death by SIGKILL rather than the _exit(2)
    // path.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(progress[0]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    auto content = FileManager::contents(target);
    // A missing target would mean a write removed the old file before the new one was in place.
    ASSERT_TRUE(content.has_value()) << "round " << round;
    EXPECT_TRUE(*content == first || *content == second)
        << "round " << round << ": partial content of " << content->size() << " bytes";
    // A kill inside a write leaves its temporary file; count and clear them.
    for (const auto& name : FileManager::contentsOfDirectory(folder.path())) {
      // Any other entry must be a temporary file named .big.bin.tmp-…, and each one counted is a
      // kill that landed inside a write.
      if (name == "big.bin") continue;
      EXPECT_TRUE(name.starts_with(".big.bin.tmp-")) << name;
      FileManager::removeItem(folder / name);
      ++interruptedWrites;
    }
  }
  // The kills landed inside writes, not only between them.
  EXPECT_GT(interruptedWrites, 0);
}

}  // namespace
}  // namespace tz
