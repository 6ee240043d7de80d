/*
 * Checks how icons and catalogue images are found by name. loadVectorIcon reads a JSON icon from a
 * given folder, namedImage and symbolImage look names up and return an empty optional when nothing
 * matches, and ImageAsset::image and AssetSymbol end the process with a message naming the asset
 * when it cannot be found. Only the first test writes its own files; the others read the app's
 * resources.
 */
#include "app/resources/image_assets.h"

#include <gtest/gtest.h>

#include "app/resources/asset_symbol.h"
#include "temporary_folder.h"

namespace tz {
namespace {

// "broken" has a size but no layers, so it fails to parse rather than loading empty. "secret.json"
// is a valid icon placed one level above the icons folder.
TEST(ImageAssetsTest, LoadsIconsOnlyByPlainNames) {
  testing::TemporaryFolder folder;
  folder.write("icons/dot.json",
               R"({"size": [2, 2], "layers": [{"circle": [1, 1, 1], "fill": "primary"}]})");
  folder.write("icons/broken.json", R"({"size": [2, 2]})");
  folder.write("secret.json",
               R"({"size": [2, 2], "layers": [{"circle": [1, 1, 1], "fill": "primary"}]})");
  auto icons = folder.path() / "icons";
  EXPECT_TRUE(loadVectorIcon(icons, "dot").has_value());
  EXPECT_FALSE(loadVectorIcon(icons, "broken").has_value());
  EXPECT_FALSE(loadVectorIcon(icons, "missing").has_value());
  // Each name is empty, is a dot component, or holds a slash. Any of these must be refused, even
  // "../secret", which would resolve to the valid file written above.
  for (const char* name : {"../secret", "", ".", "..", "a/b", "/etc/passwd"}) {
    EXPECT_FALSE(loadVectorIcon(icons, name).has_value()) << name;
  }
}

// Catalogue names may contain dots and spaces. "../colors" must not climb out of the catalogue.
TEST(ImageAssetsTest, ImagesLookedUpByPlainNameExist) {
  for (const char* name : {"instagram-original-icon", "video.slash.circle.fill.semibold",
                           "unknown-flag", "united states", "united kingdom"}) {
    EXPECT_TRUE(namedImage(name).has_value()) << name;
  }
  EXPECT_FALSE(namedImage("no-such-image").has_value());
  EXPECT_FALSE(namedImage("../colors").has_value());
}

// Every symbol a screen names must load and keep the 24 by 24 design size.
TEST(ImageAssetsTest, EverySymbolTheScreensNameExists) {
  for (const char* name : {"apple.logo",
                           "arrow.counterclockwise",
                           "arrow.up.forward.app",
                           "arrow.right",
                           "bird",
                           "checkmark.circle.fill",
                           "chevron.down",
                           "chevron.left",
                           "chevron.right",
                           "circle",
                           "circle.lefthalf.filled",
                           "clock.arrow.circlepath",
                           "doc.on.doc",
                           "ellipsis.message",
                           "ellipsis.message.fill",
                           "envelope",
                           "folder",
                           "gearshape",
                           "gearshape.fill",
                           "mic.slash.circle.fill",
                           "moon.stars.fill",
                           "pause.fill",
                           "play.fill",
                           "square.and.arrow.up",
                           "square.and.arrow.up.circle.fill",
                           "stop.circle",
                           "stop.fill",
                           "sun.max.fill",
                           "viewfinder",
                           "wrench.and.screwdriver.fill",
                           "xmark",
                           "xmark.circle.fill"}) {
    auto icon = symbolImage(name);
    // ASSERT returns from the test, so the size check below never dereferences an empty optional.
    ASSERT_TRUE(icon.has_value()) << name;
    EXPECT_EQ(icon->size, (Size{24, 24})) << name;
  }
  EXPECT_FALSE(symbolImage("no.such.symbol").has_value());
}

// This returns the icon itself rather than an optional, so a miss cannot be handled by the caller.
TEST(ImageAssetsTest, ImageAssetGivesTheCatalogueImage) {
  VectorIcon icon = ImageAsset::image("bubble-bottom-arrow");
  EXPECT_EQ(icon.size, (Size{24, 10}));
}

TEST(ImageAssetsDeathTest, MissingImageAssetStopsTheProgram) {
  // The dot is escaped because the expected message is a regular expression.
  EXPECT_DEATH(ImageAsset::image("no-such-asset"),
               "Unable to load image asset named no-such-asset\\.");
}

// An image symbol fails through the same loader as ImageAsset. A color symbol's message is only
// required to contain the name.
TEST(ImageAssetsDeathTest, MissingAssetBehindASymbolStopsTheProgram) {
  AssetSymbol image{"gone-image", AssetSymbol::Kind::image};
  EXPECT_DEATH(image.image(), "Unable to load image asset named gone-image\\.");
  AssetSymbol color{"gone-color", AssetSymbol::Kind::color};
  EXPECT_DEATH(color.color(), "gone-color");
}

}  // namespace
}  // namespace tz
