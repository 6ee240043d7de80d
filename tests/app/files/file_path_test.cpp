/*
 * Checks `FilePath`, a file string paired with a `Directory`. It is coded as a JSON object with
 * "file" and "directory" keys, and decoding refuses wrong shapes and any path that could leave its
 * root. Its URL joins the directory root and the file, equality and hashing use both fields, and
 * `URLRepresantable::localPath` gives confined file paths and throws for escaping paths and
 * non-file URLs. The fixture points the data root at a temporary folder so that every root lies
 * inside it.
 */
#include "app/files/file_path.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "foundation/data_root.h"
#include "foundation/error.h"
#include "temporary_folder.h"

namespace tz {
namespace {

using testing::TemporaryFolder;

class FilePathTest : public ::testing::Test {
 protected:
  void SetUp() override { setDataRootOverride(root.path()); }
  void TearDown() override { setDataRootOverride(std::nullopt); }
  TemporaryFolder root;
};

TEST_F(FilePathTest, CodesAsFileAndDirectory) {
  const FilePath path{"chat/metas.json", Directory::documents};
  const Json json = path;
  // The directory is stored by its raw value, and decoding gives back an equal path.
  EXPECT_EQ(json, (Json{{"file", "chat/metas.json"}, {"directory", "documents"}}));
  EXPECT_EQ(json.get<FilePath>(), path);
  EXPECT_EQ(FilePath::chatMetas(), path);
}

TEST_F(FilePathTest, DecodingRefusesBadShapesAndPathsThatLeaveTheRoot) {
  // In order: wrong-case directory, a missing key, a non-string file, an array instead of an
  // object, ".." components, an absolute path, an empty or "." path, a "." component, and an
  // embedded NUL.
  const char* bad[] = {
      R"({"file": "a", "directory": "Documents"})",
      R"({"file": "a"})",
      R"({"directory": "documents"})",
      R"({"file": 3, "directory": "documents"})",
      R"(["a", "documents"])",
      R"({"file": "../secret", "directory": "documents"})",
      R"({"file": "attachment/../../x", "directory": "documents"})",
      R"({"file": "/etc/passwd", "directory": "documents"})",
      R"({"file": "", "directory": "documents"})",
      R"({"file": ".", "directory": "caches"})",
      R"({"file": "chat/./metas.json", "directory": "documents"})",
      R"({"file": "a\u0000b", "directory": "documents"})",
  };
  for (const char* text : bad) {
    EXPECT_THROW(parseJson(text).get<FilePath>(), Error) << text;
  }
  // Names that merely contain dots are fine.
  for (const char* good : {"..hidden", "a..b/c", "chat/.metas.json", "x/"}) {
    EXPECT_TRUE((FilePath{good, Directory::documents}.isConfined())) << good;
  }
}

TEST_F(FilePathTest, URLJoinsTheRootAndTheFile) {
  const FilePath cached{"thumb.png", Directory::caches};
  EXPECT_EQ(cached.url(), URL::fileURLWithPath((root / "cache" / "thumb.png").string()));
  EXPECT_EQ(cached.url().absoluteString(), "file://" + (root / "cache").string() + "/thumb.png");
  EXPECT_EQ(FilePath::chatMetas().url().path(), (root / "documents/chat/metas.json").string());
  // The space and the '#' come back unchanged in the last component.
  EXPECT_EQ((FilePath{"a b#.json", Directory::documents}.url().lastPathComponent()), "a b#.json");
}

TEST_F(FilePathTest, EqualityAndHashingUseBothFields) {
  const FilePath a{"x.json", Directory::caches};
  const FilePath b{"x.json", Directory::documents};
  EXPECT_NE(a, b);
  EXPECT_EQ(a, (FilePath{"x.json", Directory::caches}));
  // The third element equals the first, so the set keeps 2.
  std::unordered_set<FilePath> set{a, b, FilePath{"x.json", Directory::caches}};
  EXPECT_EQ(set.size(), 2u);
}

TEST_F(FilePathTest, LocalPathsAreConfined) {
  EXPECT_EQ(URLRepresantable(FilePath{"chat/1", Directory::documents}).localPath(),
            root / "documents" / "chat" / "1");
  // A file URL gives its path back as it is, with no root applied.
  EXPECT_EQ(URLRepresantable(URL::fileURLWithPath("/tmp/a b")).localPath(), "/tmp/a b");
  try {
    (void)URLRepresantable(FilePath{"../x", Directory::documents}).localPath();
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    // The error names the offending path, so the report shows which file was refused.
    EXPECT_NE(error.localizedDescription().find("../x"), std::string::npos);
  }
  // A non-file URL has no local path and throws.
  EXPECT_THROW((void)URLRepresantable(*URL::parse("https://h/x")).localPath(), Error);
}

}  // namespace
}  // namespace tz
