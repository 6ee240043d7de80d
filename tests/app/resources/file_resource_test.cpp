/*
 * Checks FileResource, which names a file by name, optional extension, subdirectory and MIME type.
 * locate looks in the subdirectory under the root, trying the locale folder inside it first and
 * then the subdirectory itself. It yields nullopt for a missing file, a folder, or any name,
 * subdirectory or locale that would leave the root. url finds a bundled file, and the program ends
 * with a message when the file is absent.
 */
#include "app/resources/file_resource.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "temporary_folder.h"

namespace tz {
namespace {

TEST(FileResourceTest, LocatesFilesInTheFolderAndTheLocaleFolder) {
  testing::TemporaryFolder folder;
  folder.write("anim.json", "{}");
  folder.write("noext", "x");
  folder.write("sub/clip.json", "{}");
  folder.write("sub/de/clip.json", "{}");
  folder.write("outside.json", "{}");
  const auto& root = folder.path();

  struct Case {
    FileResource resource;
    std::optional<std::string> locale;
    std::optional<std::filesystem::path> expected;
  };
  // "fr" has no folder, so that case falls back to sub/clip.json, while "..", "/etc", "../outside"
  // and "../sub" point outside the root and are refused even though outside.json exists.
  const Case cases[] = {
      {{"anim", "json", "", "application/json"}, std::nullopt, root / "anim.json"},
      {{"noext", std::nullopt, "", "text/plain"}, std::nullopt, root / "noext"},
      {{"clip", "json", "sub", ""}, std::nullopt, root / "sub/clip.json"},
      {{"clip", "json", "sub", ""}, "de", root / "sub/de/clip.json"},
      {{"clip", "json", "sub", ""}, "fr", root / "sub/clip.json"},
      {{"anim", "png", "", ""}, std::nullopt, std::nullopt},
      {{"missing", "json", "", ""}, std::nullopt, std::nullopt},
      {{"outside", "json", "..", ""}, std::nullopt, std::nullopt},
      {{"outside", "json", "/etc", ""}, std::nullopt, std::nullopt},
      {{"../outside", "json", "sub", ""}, std::nullopt, std::nullopt},
      {{"clip", "json", "sub", ""}, "../sub", std::nullopt},
      {{"sub", std::nullopt, "", ""}, std::nullopt, std::nullopt},  // a folder is no file
  };
  for (const auto& c : cases) {
    // fileName() labels a failing case, since several cases share a resource.
    EXPECT_EQ(c.resource.locate(root, c.locale), c.expected) << c.resource.fileName();
  }
}

TEST(FileResourceTest, ListeningAnimationsShipWithTheApp) {
  for (const FileResource* resource :
       {&FilesGen::whiteMicJumpAnimation(), &FilesGen::darkMicJumpAnimation()}) {
    EXPECT_EQ(resource->ext, "json");
    EXPECT_EQ(resource->subdirectory, "");
    EXPECT_EQ(resource->mimeType, "application/json");
    URL url = resource->url();
    EXPECT_TRUE(url.isFileURL());
    EXPECT_EQ(url.lastPathComponent(), resource->name + ".json");
    std::ifstream input(url.path());
    // With exceptions off, a parse failure gives a discarded value instead of throwing, so a bad
    // file fails the is_object check and the message names the resource.
    auto json = nlohmann::json::parse(input, nullptr, false);
    ASSERT_TRUE(json.is_object()) << resource->name;
    // value returns 0.0 when duration is absent, which fails the greater-than check.
    EXPECT_GT(json.value("duration", 0.0), 0);
    EXPECT_FALSE(json["layers"].empty());
  }
  EXPECT_EQ(FilesGen::whiteMicJumpAnimation().name, "white-mic-jump-animation");
  EXPECT_EQ(FilesGen::darkMicJumpAnimation().name, "dark-mic-jump-animation");
}

TEST(FileResourceDeathTest, MissingFileStopsTheProgram) {
  FileResource withExtension{"nowhere", "json", "", "application/json"};
  // The death message joins name and extension with a dot, and a resource without an extension
  // shows its bare name.
  EXPECT_DEATH(withExtension.url(), "Could not locate file named nowhere\\.json\n");
  FileResource bare{"nowhere", std::nullopt, "", ""};
  EXPECT_DEATH(bare.url(), "Could not locate file named nowhere\n");
}

}  // namespace
}  // namespace tz
