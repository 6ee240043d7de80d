/*
 * Checks the `Directory` enum and the roots it maps to. Raw values match the case names exactly,
 * in both directions and through JSON. Roots lie under the data-root override, and the app-group
 * folder is created on first use. The bundle root comes from the main `Bundle`, an empty resource
 * path ends the process, and without an override the temporary root is a private per-user folder
 * under `TMPDIR` that refuses a planted link. The fixture sets the override for each test and
 * afterwards clears the override, the main bundle and any environment overrides, so no test
 * affects the next.
 */
#include "app/files/directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/bundle.h"
#include "foundation/data_root.h"
#include "foundation/error.h"
#include "foundation/process_info.h"
#include "temporary_folder.h"

namespace tz {
namespace {

using testing::TemporaryFolder;

class DirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override { setDataRootOverride(root.path()); }
  void TearDown() override {
    setDataRootOverride(std::nullopt);
    Bundle::setMain(nullptr);
    ProcessInfo::removeAllEnvironmentOverrides();
  }
  TemporaryFolder root;
};

TEST_F(DirectoryTest, RawValuesAreTheCaseNamesAndCompareExactly) {
  // Every raw value is the case name itself; the folder names on disk differ (see
  // `RootsLieUnderTheDataRootOverride`).
  const std::pair<Directory, const char*> cases[] = {
      {Directory::bundle, "bundle"},       {Directory::caches, "caches"},
      {Directory::documents, "documents"}, {Directory::temporary, "temporary"},
      {Directory::appGroup, "appGroup"},
  };
  for (const auto& [directory, raw] : cases) {
    EXPECT_EQ(rawValue(directory), raw);
    EXPECT_EQ(directoryFromRawValue(raw), directory);
    EXPECT_EQ(Json(directory), raw);
    EXPECT_EQ(Json(raw).get<Directory>(), directory);
  }
  // Matching is exact: other letter case, a leading space, the empty string and the folder name
  // "tmp" are all refused.
  for (const char* bad : {"Documents", "appgroup", "APPGROUP", " documents", "", "tmp"}) {
    EXPECT_EQ(directoryFromRawValue(bad), std::nullopt) << bad;
    EXPECT_THROW(Json(bad).get<Directory>(), Error) << bad;
  }
  // A number is refused rather than taken as an index into the cases.
  EXPECT_THROW(Json(2).get<Directory>(), Error);
  EXPECT_NE(std::hash<Directory>{}(Directory::caches), std::hash<Directory>{}(Directory::bundle));
}

TEST_F(DirectoryTest, RootsLieUnderTheDataRootOverride) {
  EXPECT_EQ(rootPath(Directory::documents), root / "documents");
  // The raw value "caches" maps to the folder "cache", and "temporary" maps to "tmp".
  EXPECT_EQ(rootPath(Directory::caches), root / "cache");
  EXPECT_EQ(rootPath(Directory::temporary), root / "tmp");
  // `rootPath` creates the temporary root as well as naming it.
  EXPECT_TRUE(std::filesystem::is_directory(root / "tmp"));
  // The app group never stops the program: its folder is made on first use.
  EXPECT_FALSE(std::filesystem::exists(root / "app-group"));
  EXPECT_EQ(rootPath(Directory::appGroup), root / "app-group");
  EXPECT_TRUE(std::filesystem::is_directory(root / "app-group"));

  // Roots are worked out afresh on every use.
  TemporaryFolder other;
  // The next call follows the new override, so nothing is cached from earlier calls.
  setDataRootOverride(other.path());
  EXPECT_EQ(rootPath(Directory::documents), other / "documents");
}

TEST_F(DirectoryTest, BundleRootIsTheMainBundlesResourceFolder) {
  Bundle::setMain(std::make_shared<const Bundle>(PropertyListDictionary{}, "/opt/tezmo/res"));
  EXPECT_EQ(rootPath(Directory::bundle), "/opt/tezmo/res");
}

TEST_F(DirectoryTest, BundleWithoutResourceFolderStopsTheProcess) {
  // The "threadsafe" style runs the dying statement in a freshly started child process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Bundle::setMain(std::make_shared<const Bundle>(PropertyListDictionary{}, ""));
  // An empty resource path ends the process with this message instead of returning a path.
  EXPECT_DEATH(rootPath(Directory::bundle), "bundle resource path is invalid");
}

TEST_F(DirectoryTest, TemporaryRootIsAPrivateFolderOfTheUser) {
  // Without an override, the temporary root comes from `TMPDIR`, which is set through the
  // process-info override.
  setDataRootOverride(std::nullopt);
  TemporaryFolder system;
  ProcessInfo::setEnvironmentOverride("TMPDIR", system.path().string());
  // The folder name carries the user id, for example "tezmo-501" for uid 501.
  const auto expected = system / ("tezmo-" + std::to_string(::getuid()));
  EXPECT_EQ(rootPath(Directory::temporary), expected);
  struct stat info {};
  // `lstat` inspects the entry itself, so this confirms a real directory with mode 0700 rather
  // than something reached through a link.
  ASSERT_EQ(::lstat(expected.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // A symbolic link planted under that name is not followed.
  TemporaryFolder second;
  ProcessInfo::setEnvironmentOverride("TMPDIR", second.path().string());
  const auto planted = second / ("tezmo-" + std::to_string(::getuid()));
  // A link to another folder is placed under the exact name `rootPath` would choose.
  std::filesystem::create_directory_symlink(root.path(), planted);
  const auto chosen = rootPath(Directory::temporary);
  // A different name in the same `TMPDIR` is chosen instead, and `lstat` shows it is a real
  // directory.
  EXPECT_NE(chosen, planted);
  EXPECT_EQ(chosen.parent_path(), second.path());
  ASSERT_EQ(::lstat(chosen.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
}

}  // namespace
}  // namespace tz
