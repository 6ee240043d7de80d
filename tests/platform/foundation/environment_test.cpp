/*
 * Tests the process environment layer: ProcessInfo overrides that shadow real variables, and the
 * data and cache roots derived from them. It also covers the main Bundle with its info dictionary
 * and injection, and resource lookup kept inside a bundle's folder. These settings are global, so
 * the fixture's TearDown resets the overrides, the data root override and the main bundle after
 * each test.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "foundation/bundle.h"
#include "foundation/data_root.h"
#include "foundation/file_manager.h"
#include "foundation/process_info.h"
#include "temporary_folder.h"

namespace tz {
namespace {

using testing::TemporaryFolder;

// Restores the overrides whatever a test leaves behind.
class EnvironmentTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ProcessInfo::removeAllEnvironmentOverrides();
    setDataRootOverride(std::nullopt);
    Bundle::setMain(nullptr);
  }
};

TEST_F(EnvironmentTest, OverridesShadowTheRealEnvironment) {
  ::setenv("TEZMO_TEST_VARIABLE", "real", 1);
  EXPECT_EQ(ProcessInfo::environment("TEZMO_TEST_VARIABLE"), "real");
  // An override with a value replaces the real variable.
  ProcessInfo::setEnvironmentOverride("TEZMO_TEST_VARIABLE", "fake");
  EXPECT_EQ(ProcessInfo::environment("TEZMO_TEST_VARIABLE"), "fake");
  // An override of nullopt hides the real variable instead of falling back to it; only
  // removeEnvironmentOverride brings the real one back.
  ProcessInfo::setEnvironmentOverride("TEZMO_TEST_VARIABLE", std::nullopt);
  EXPECT_EQ(ProcessInfo::environment("TEZMO_TEST_VARIABLE"), std::nullopt);
  ProcessInfo::removeEnvironmentOverride("TEZMO_TEST_VARIABLE");
  EXPECT_EQ(ProcessInfo::environment("TEZMO_TEST_VARIABLE"), "real");
  ::unsetenv("TEZMO_TEST_VARIABLE");
  EXPECT_EQ(ProcessInfo::environment("TEZMO_TEST_VARIABLE"), std::nullopt);
  ProcessInfo::setEnvironmentOverride("EMPTY_ONE", "");
  // An empty string counts as a value, not as absence.
  EXPECT_EQ(ProcessInfo::environment("EMPTY_ONE"), "");
}

TEST_F(EnvironmentTest, DataAndCacheRootsFollowTheirSources) {
  struct Case {
    const char* name;
    std::optional<std::string> tezmoRoot, xdgData, xdgCache, home;
    std::string data, cache;
  };
  const Case cases[] = {
      {"own variable", "/srv/tz", "/x/data", "/x/cache", "/home/u", "/srv/tz", "/srv/tz/cache"},
      {"xdg", std::nullopt, "/x/data", "/x/cache", "/home/u", "/x/data/tezmo", "/x/cache/tezmo"},
      {"empty ones are unset", "", "", "", "/home/u", "/home/u/.local/share/tezmo",
       "/home/u/.cache/tezmo"},
      {"home", std::nullopt, std::nullopt, std::nullopt, "/home/u", "/home/u/.local/share/tezmo",
       "/home/u/.cache/tezmo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProcessInfo::setEnvironmentOverride("TEZMO_DATA_ROOT", c.tezmoRoot);
    ProcessInfo::setEnvironmentOverride("XDG_DATA_HOME", c.xdgData);
    ProcessInfo::setEnvironmentOverride("XDG_CACHE_HOME", c.xdgCache);
    ProcessInfo::setEnvironmentOverride("HOME", c.home);
    EXPECT_EQ(dataRoot(), c.data);
    EXPECT_EQ(cacheRoot(), c.cache);
  }
  // setDataRootOverride wins over every variable, and the cache root follows it.
  setDataRootOverride("/tmp/override");
  EXPECT_EQ(dataRoot(), "/tmp/override");
  EXPECT_EQ(cacheRoot(), "/tmp/override/cache");
  setDataRootOverride(std::nullopt);
  // Clearing it falls back to the variables, which still hold the last case's values.
  EXPECT_EQ(dataRoot(), "/home/u/.local/share/tezmo");
}

TEST_F(EnvironmentTest, MainBundleHasTheAppsInfoAndCanBeInjected) {
  auto main = Bundle::main();
  // Without injection, main() gives the app's own bundle.
  EXPECT_EQ(main->stringForInfoDictionaryKey(Bundle::kNameKey), "Tezmo");
  EXPECT_EQ(main->stringForInfoDictionaryKey(Bundle::kDisplayNameKey), "Tezmo");
  EXPECT_EQ(main->stringForInfoDictionaryKey(Bundle::kShortVersionKey), "1.0");
  EXPECT_EQ(main->stringForInfoDictionaryKey(Bundle::kVersionKey), "1");
  EXPECT_EQ(main->objectForInfoDictionaryKey("Missing"), std::nullopt);

  // An injected bundle takes its dictionary and resource path directly.
  auto injected = std::make_shared<const Bundle>(
      PropertyListDictionary{{Bundle::kNameKey, "Other"}, {Bundle::kShortVersionKey, 2.5}},
      "/nowhere");
  Bundle::setMain(injected);
  EXPECT_EQ(Bundle::main(), injected);
  EXPECT_EQ(Bundle::main()->stringForInfoDictionaryKey(Bundle::kNameKey), "Other");
  // A number where text is expected is there as an object but not as text.
  EXPECT_EQ(Bundle::main()->objectForInfoDictionaryKey(Bundle::kShortVersionKey),
            PropertyListValue(2.5));
  EXPECT_EQ(Bundle::main()->stringForInfoDictionaryKey(Bundle::kShortVersionKey), std::nullopt);
  // setMain(nullptr) brings the default bundle back.
  Bundle::setMain(nullptr);
  EXPECT_EQ(Bundle::main()->stringForInfoDictionaryKey(Bundle::kNameKey), "Tezmo");
}

TEST_F(EnvironmentTest, ResourceFolderComesFromTheVariableOrTheTree) {
  // When TEZMO_RESOURCES is set, it wins over the source tree.
  ProcessInfo::setEnvironmentOverride("TEZMO_RESOURCES", "/opt/res");
  EXPECT_EQ(Bundle::defaultResourcePath(), "/opt/res");
  ProcessInfo::setEnvironmentOverride("TEZMO_RESOURCES", std::nullopt);
  // The test binary is not installed, so the source tree's folder is used.
  EXPECT_EQ(Bundle::defaultResourcePath(), std::filesystem::path(TEZMO_SOURCE_DIR) / "resources");
}

TEST_F(EnvironmentTest, ResourcesAreFoundOnlyInsideTheFolder) {
  TemporaryFolder folder;
  FileManager::createDirectory(folder / "res" / "sub");
  FileManager::write(folder / "res" / "strings.json", dataFromString("{}"));
  FileManager::write(folder / "res" / "sub" / "README", dataFromString("x"));
  FileManager::write(folder / "outside.json", dataFromString("{}"));
  // The info dictionary is empty because only the resource folder matters here.
  Bundle bundle({}, folder / "res");
  EXPECT_EQ(bundle.pathForResource("strings", "json"), folder / "res" / "strings.json");
  // A name may hold a subfolder, and an empty extension uses the name as it is.
  EXPECT_EQ(bundle.pathForResource("sub/README", ""), folder / "res" / "sub" / "README");
  EXPECT_EQ(bundle.pathForResource("missing", "json"), std::nullopt);
  // A path leading out of the folder, by ".." or as an absolute path, gives nullopt even though
  // the file exists, and so does an empty name.
  EXPECT_EQ(bundle.pathForResource("../outside", "json"), std::nullopt);
  EXPECT_EQ(bundle.pathForResource((folder / "outside").string(), "json"), std::nullopt);
  EXPECT_EQ(bundle.pathForResource("", ""), std::nullopt);
}

}  // namespace
}  // namespace tz
