/*
 * Checks the Files store against a TemporaryFolder that is made the data root for each test.
 * Writes and reads round-trip through both FilePath and file URLs, and the bytes land at the
 * expected spot on disk. A missing file throws on read but not on remove, and a failed write
 * leaves what was there. A path that escapes its root is refused by read, write, remove and
 * moveAside alike. moveAside renames a file to a fresh "unreadable-" name on each call.
 */
#include "app/files/files.h"

#include <gtest/gtest.h>

#include "foundation/data_root.h"
#include "foundation/error.h"
#include "foundation/file_manager.h"
#include "temporary_folder.h"

namespace tz {
namespace {

using testing::TemporaryFolder;

class FilesTest : public ::testing::Test {
 protected:
  // The override must stay in place for the whole test, since every FilePath is resolved beneath
  // root.path(); TearDown resets it to nullopt so the folder does not leak into later tests.
  void SetUp() override { setDataRootOverride(root.path()); }
  void TearDown() override { setDataRootOverride(std::nullopt); }
  TemporaryFolder root;
  // Members are built in the constructor, before SetUp sets the override, so these tests only pass
  // if Files resolves the data root on each call rather than when live() returns.
  Files files = Files::live();
};

TEST_F(FilesTest, WriteCreatesTheFolderAndReadGivesTheBytesBack) {
  files.writeData(dataFromString("[]"), FilePath::chatMetas());
  // Reading through FileManager checks the real location (documents/chat/metas.json under the
  // root), and so that the missing chat folder was created, not only that the round trip works.
  EXPECT_EQ(FileManager::readData(root / "documents/chat/metas.json"), dataFromString("[]"));
  EXPECT_EQ(files.readData(FilePath::chatMetas()), dataFromString("[]"));
  // A second write to the same path replaces the earlier bytes rather than appending to them.
  files.writeData(dataFromString("[1]"), FilePath::chatMetas());
  EXPECT_EQ(files.readData(FilePath::chatMetas()), dataFromString("[1]"));

  // A plain file URL outside any Directory goes through the same read and write calls.
  const URL url = URL::fileURLWithPath((root / "loose.bin").string());
  files.writeData(Data{1, 2}, url);
  EXPECT_EQ(files.readData(url), (Data{1, 2}));
}

TEST_F(FilesTest, ReadOfAMissingFileThrowsAndRemoveOfOneIsNoError) {
  const FilePath missing{"none.json", Directory::caches};
  EXPECT_THROW(files.readData(missing), Error);
  // Removing something that is not there counts as success.
  EXPECT_NO_THROW(files.removeData(missing));

  const FilePath file{"chat/x.json", Directory::documents};
  files.writeData(dataFromString("1"), file);
  files.removeData(file);
  EXPECT_FALSE(FileManager::fileExists(root / "documents/chat/x.json"));
  // Only the file goes; the folder that held it is left in place.
  EXPECT_TRUE(FileManager::isDirectory(root / "documents/chat"));
}

TEST_F(FilesTest, AFailedWriteKeepsWhatWasThere) {
  // A folder stands where the file should go: the write fails, the folder
  // and its contents stay.
  const FilePath target{"chat/blocked", Directory::documents};
  FileManager::createDirectory(root / "documents/chat/blocked");
  FileManager::write(root / "documents/chat/blocked/keep", dataFromString("k"));
  // The write must throw rather than replace the folder, and the check below shows nothing inside
  // it was touched.
  EXPECT_THROW(files.writeData(dataFromString("new"), target), Error);
  EXPECT_EQ(FileManager::readData(root / "documents/chat/blocked/keep"), dataFromString("k"));
}

TEST_F(FilesTest, PathsThatLeaveTheirRootAreRefusedByEveryOperation) {
  FileManager::createDirectory(root / "documents");
  const auto outside = root / "outside.json";
  FileManager::write(outside, dataFromString("keep"));
  // Each name is tried against all four operations: a parent step, an absolute path, an empty
  // name, and a parent step hidden after a subfolder.
  for (const char* file : {"../outside.json", "/etc/hostname", "", "a/../../outside.json"}) {
    SCOPED_TRACE(file);
    const FilePath escaping{file, Directory::documents};
    EXPECT_THROW(files.readData(escaping), Error);
    EXPECT_THROW(files.writeData(dataFromString("x"), escaping), Error);
    EXPECT_THROW(files.removeData(escaping), Error);
    EXPECT_THROW(files.moveAside(escaping), Error);
  }
  // Both the file outside the root and the documents folder itself must survive every refused
  // call.
  EXPECT_EQ(FileManager::readData(outside), dataFromString("keep"));
  EXPECT_TRUE(FileManager::isDirectory(root / "documents"));
  // A URL that is not a file URL is refused too.
  EXPECT_THROW(files.readData(*URL::parse("https://example.com/x")), Error);
}

TEST_F(FilesTest, MoveAsideKeepsTheFileUnderANewName) {
  const FilePath file{"chat/c.json", Directory::documents};
  files.writeData(dataFromString("one"), file);
  const URL first = files.moveAside(file);
  files.writeData(dataFromString("two"), file);
  const URL second = files.moveAside(file);
  // Each call picks a new name, so the second move does not overwrite the file kept by the first.
  EXPECT_NE(first, second);
  EXPECT_TRUE(first.lastPathComponent().starts_with("c.json.unreadable-"));
  EXPECT_TRUE(second.lastPathComponent().starts_with("c.json.unreadable-"));
  EXPECT_EQ(FileManager::readData(first.path()), dataFromString("one"));
  EXPECT_EQ(FileManager::readData(second.path()), dataFromString("two"));
  EXPECT_FALSE(FileManager::fileExists(root / "documents/chat/c.json"));
  // With the file already moved away, there is nothing left to move and the call throws.
  EXPECT_THROW(files.moveAside(file), Error);
}

}  // namespace
}  // namespace tz
