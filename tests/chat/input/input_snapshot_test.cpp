/*
 * Renders the chat input bar and the attach sheet to PNG in light and dark styles and checks
 * sampled pixel colours against the expected layout. The samples cover the loading spinner, the
 * photo preview with its close and send buttons and typed text, the sheet's rows, and the
 * microphone during dictation. The fixture constructor switches to real text measurement and
 * app-drawn named images, grants microphone and speech permissions and installs a fake recorder
 * input. snapshot() renders at scale 2, saves the PNG when TEZMO_SNAPSHOT_DIR names a folder, and
 * decodes it for sampling. Each test loops over both styles with a fresh graph per pass.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/resources/app_image_drawing.h"
#include "app/resources/asset_symbols.h"
#include "app/resources/icon_rendering.h"
#include "app/resources/image_assets.h"
#include "chat_input_fixture.h"
#include "foundation/file_manager.h"
#include "graphics/named_images.h"
#include "media/fake_audio_input.h"
#include "render/node_snapshot.h"
#include "render/view_snapshot.h"
#include "render_fixture.h"
#include "uikit/button.h"
#include "uikit/system_colors.h"

namespace tz {
namespace {

using testing::colorAt;
using testing::colorNear;
using testing::require;

// A photo of a sky over a green field with a red sun.
Image landscape(int width, int height) {
  auto bitmap = Bitmap::make(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Integer arithmetic: for 1600 x 1000 the sky covers rows 0 to 599 and the sun is centred at
      // (1120, 300) with a radius of 166. Everything below the sky is field.
      const bool sky = y < height * 6 / 10;
      const int dx = x - width * 7 / 10;
      const int dy = y - height * 3 / 10;
      const bool sun = dx * dx + dy * dy < (height / 6) * (height / 6);
      // Pixels are in BGRA order, so the sky is RGB 0x78BEEB and the field 0x46A03C, the colours
      // the preview test samples; the sun is red.
      PixelBGRA pixel = sun   ? PixelBGRA{40, 40, 230, 255}
                        : sky ? PixelBGRA{235, 190, 120, 255}
                              : PixelBGRA{60, 160, 70, 255};
      bitmap->setPixel(x, y, pixel);
    }
  }
  return Image(bitmap, 1);
}

class InputSnapshotTest : public testing::ChatInputTest {
 protected:
  InputSnapshotTest() {
    setTextMeasurer(nullptr);  // real text
    setNamedImageResolver(drawAppImage);
    // These grants and the 16 kHz mono fake input let a touch on the microphone start dictation in
    // the dictation test.
    permissions->setStatus(PermissionKind::microphone, PermissionStatus::authorized);
    permissions->setStatus(PermissionKind::speechRecognition, PermissionStatus::authorized);
    mutableServices->recorder.makeInput = [] {
      return std::make_shared<FakeAudioInput>(AudioFormat{16000, 1});
    };
  }
  // Clears the resolver set in the constructor so app image drawing does not carry into other
  // tests.
  ~InputSnapshotTest() override { setNamedImageResolver(nullptr); }

  // The bar at the bottom of a chat-like screen.
  ui::View screen() {
    return ui::ZStack({ui::View(systemBackgroundColor()).ignoresSafeArea(),
                       ui::VStack(0.0, {ui::Spacer(), bar()})});
  }
  Image snapshot(ui::ViewGraph& graph, const std::string& name) {
    graph.updateIfNeeded();
    // The update comes first so the PNG shows the latest state; decoding at scale 2 matches the
    // render scale.
    const Data png = renderGraphToPNG(graph, 2);
    if (const char* folder = std::getenv("TEZMO_SNAPSHOT_DIR")) {
      FileManager::writeAtomically(std::filesystem::path(folder) / name, png);
    }
    return Image::decode(png, 2);
  }
};

TEST_F(InputSnapshotTest, ASlowPhotoShowsASpinnerWhereThePreviewWillBe) {
  for (const auto scheme : {ui::ColorScheme::light, ui::ColorScheme::dark}) {
    const bool dark = scheme == ui::ColorScheme::dark;
    SCOPED_TRACE(dark ? "dark" : "light");
    ui::ViewGraph graph(screen(), {390, 300}, {0, 0, 34, 0});
    graph.setColorScheme(scheme);
    pickedImage = landscape(1600, 1000);
    photoReadSeconds = 1.3;
    ui::TouchDriver(graph).tap(require(ui::findIdentifier(graph, "input-attach"), "attach"));
    dismissAlert("Photo Library");  // lets 1 s pass: the read is under way
    const Image image =
        snapshot(graph, dark ? "input_bar_loading_dark.png" : "input_bar_loading_light.png");
    const Rect box = require(ui::findIdentifier(graph, "input-preview-progress"), "spinner").frame;
    // The spinner holds a 100 x 100 square, even though this photo's preview will be 160 points
    // wide.
    EXPECT_EQ(box.size, (Size{100, 100}));
    // The reference colour is taken 4 points inside the box's left edge at mid height, away from
    // the spokes. Any sample in the central 30-point square that differs from it by more than 0.2
    // counts as spoke; half-point steps give 60 x 60 samples.
    const Color corner = colorAt(image, box.minX() + 4, box.minY() + 50);
    int spokes = 0;
    for (double y = box.midY() - 15; y < box.midY() + 15; y += 0.5) {
      for (double x = box.midX() - 15; x < box.midX() + 15; x += 0.5) {
        if (!colorNear(colorAt(image, x, y), corner, 0.2)) ++spokes;
      }
    }
    EXPECT_GT(spokes, 20) << "the spinner's spokes stand out in its middle";
    MainQueue::shared().advance(1.3);  // past the read, however soon the picker opened
    graph.updateIfNeeded();
    EXPECT_EQ(ui::findIdentifier(graph, "input-preview-progress"), nullptr);
    EXPECT_NE(ui::findIdentifier(graph, "input-preview"), nullptr);
  }
  // Reset so the read delay does not carry into later tests.
  photoReadSeconds.reset();
}

TEST_F(InputSnapshotTest, BarWithAPhotoPreviewInLightAndDark) {
  for (const auto scheme : {ui::ColorScheme::light, ui::ColorScheme::dark}) {
    const bool dark = scheme == ui::ColorScheme::dark;
    SCOPED_TRACE(dark ? "dark" : "light");
    ui::ViewGraph graph(screen(), {390, 300}, {0, 0, 34, 0});
    graph.setColorScheme(scheme);
    pickedImage = landscape(1600, 1000);
    ui::TouchDriver(graph).tap(require(ui::findIdentifier(graph, "input-attach"), "attach"));
    dismissAlert("Photo Library");
    ui::TouchDriver(graph).typeText(require(ui::findType(graph, "TextEditor"), "editor"),
                                    "What is this place?");
    const Image image =
        snapshot(graph, dark ? "input_bar_photo_dark.png" : "input_bar_photo_light.png");

    const Rect preview = require(ui::findIdentifier(graph, "input-preview"), "preview").frame;
    // 1600 x 1000 at 100 points high gives a width of 160 points.
    EXPECT_EQ(preview.size, (Size{160, 100}));
    // x 20 of 160 keeps clear of the sun, which lies near x 112. y 90 falls in the field below the
    // 60 % line, and y 40 in the sky.
    EXPECT_TRUE(colorNear(colorAt(image, preview.minX() + 20, preview.maxY() - 10),
                          Color::fromRGB(0x46A03C), 0.05))
        << "the field at the bottom of the photo";
    EXPECT_TRUE(colorNear(colorAt(image, preview.minX() + 20, preview.minY() + 40),
                          Color::fromRGB(0x78BEEB), 0.05))
        << "the sky";
    const Rect close = require(ui::findIdentifier(graph, "input-remove-image"), "close").frame;
    // Counts half-point samples inside the close button's frame that are close to white.
    int white = 0;
    for (double y = close.minY(); y < close.maxY(); y += 0.5) {
      for (double x = close.minX(); x < close.maxX(); x += 0.5) {
        if (colorNear(colorAt(image, x, y), Color::white(), 0.1)) ++white;
      }
    }
    EXPECT_GT(white, 40) << "the white cross and ring of the close button";
    EXPECT_TRUE(colorNear(
        colorAt(image, close.midX() + 5, close.midY() - 1),
        AssetSymbols::foregroundSecondaryMeadow().color().resolved(UserInterfaceStyle::dark), 0.08))
        << "on the meadow colour of the dark style in either scheme";
    const Rect send = require(ui::findIdentifier(graph, "input-send"), "send").frame;
    EXPECT_TRUE(colorNear(colorAt(image, send.midX() - 10, send.midY() + 8),
                          AssetSymbols::accentBlue().color().resolved(
                              dark ? UserInterfaceStyle::dark : UserInterfaceStyle::light),
                          0.1))
        << "the blue send disc";
    const Rect text = require(ui::findText(graph, "What is this place?"), "text").frame;
    int inked = 0;
    for (double x = text.minX(); x < text.maxX(); x += 0.5) {
      const Color c = colorAt(image, x, text.midY());
      // Dark-scheme text is light, so a high red component marks ink there; in the light scheme a
      // low one does.
      if (dark ? c.red() > 0.7 : c.red() < 0.3) ++inked;
    }
    EXPECT_GT(inked, 20) << "the typed text in the scheme's label colour";
  }
}

// The attach button's sheet: the two sources as rows of icon and title from
// the leading edge, parted by a hairline, and Cancel in bold in a panel of
// its own below.
TEST_F(InputSnapshotTest, AttachSheetInLightAndDark) {
  for (const auto style : {UserInterfaceStyle::light, UserInterfaceStyle::dark}) {
    const bool dark = style == UserInterfaceStyle::dark;
    SCOPED_TRACE(dark ? "dark" : "light");
    // The sheet is an alert in the window, so the style is set on the window rather than as the
    // graph's colour scheme, and the whole window is rendered.
    window->setOverrideUserInterfaceStyle(style);
    ui::ViewGraph graph(screen(), {390, 300}, {0, 0, 34, 0});
    ui::TouchDriver(graph).tap(require(ui::findIdentifier(graph, "input-attach"), "attach"));
    MainQueue::shared().advance(1);
    auto sheet = presentedAlert();
    ASSERT_TRUE(sheet);
    window->layoutIfNeeded();
    const Data png = renderViewToPNG(*window, 2);
    if (const char* folder = std::getenv("TEZMO_SNAPSHOT_DIR")) {
      FileManager::writeAtomically(std::filesystem::path(folder) /
                                       (dark ? "attach_sheet_dark.png" : "attach_sheet_light.png"),
                                   png);
    }
    const Image image = Image::decode(png, 2);

    std::vector<UIButton*> rows;
    // Walks the sheet's view tree depth first and collects every view tagged alert-action in
    // subview order, treating each as a UIButton.
    std::function<void(UIView&)> collect = [&](UIView& view) {
      if (view.accessibilityIdentifier == "alert-action")
        rows.push_back(static_cast<UIButton*>(&view));
      for (const auto& child : view.subviews()) collect(*child);
    };
    collect(*sheet->view());
    // The rows come out with the two sources first and Cancel last, although Cancel is first in
    // the sheet's actions.
    ASSERT_EQ(rows.size(), 3u);
    const auto frame = [&](UIView& view) {
      // Converts a view's bounds into window coordinates so they can be sampled in the window
      // render and compared across rows.
      return view.convertRectTo(view.bounds(), window.get());
    };
    const Color label = dark ? Color::white() : Color::black();
    for (UIButton* row : {rows[0], rows[1]}) {
      const Rect icon = frame(*row->imageView());
      const Rect title = frame(*row->titleLabel());
      EXPECT_EQ(icon.size, (Size{30, 30})) << *row->currentTitle();
      // The icon must start within 30 points of the row's leading edge and end before the title
      // begins.
      EXPECT_LT(icon.minX(), frame(*row).minX() + 30) << "from the leading edge";
      EXPECT_LT(icon.maxX(), title.minX());
      EXPECT_GT(testing::pointsNear(image, icon, label, 0.25), 15)
          << "the icon in the label colour";
      EXPECT_GT(testing::pointsNear(image, title, label, 0.25), 15)
          << "the title in the label colour";
    }
    EXPECT_EQ(*rows[2]->currentTitle(), "Cancel");
    EXPECT_EQ(rows[2]->titleLabel()->font().weight, FontWeight::semibold);
    // A gap of at least 8 points separates Cancel's panel from the last source row.
    EXPECT_GE(frame(*rows[2]).minY() - frame(*rows[1]).maxY(), 8) << "Cancel set apart";
    dismissAlert("Cancel");
  }
  // Clears the override so the style forced here does not carry into other tests.
  window->setOverrideUserInterfaceStyle(UserInterfaceStyle::unspecified);
}

TEST_F(InputSnapshotTest, DictationInProgressInLightAndDark) {
  for (const auto scheme : {ui::ColorScheme::light, ui::ColorScheme::dark}) {
    const bool dark = scheme == ui::ColorScheme::dark;
    SCOPED_TRACE(dark ? "dark" : "light");
    ui::ViewGraph graph(screen(), {390, 300}, {0, 0, 34, 0});
    graph.setColorScheme(scheme);
    const Point microphone =
        require(ui::findIdentifier(graph, "speech-ready"), "mic").frame.center();
    // Holding the touch on speech-ready starts dictation; it stays held until touchCancelled at
    // the end of the pass.
    graph.touchBegan(microphone);
    MainQueue::shared().runUntilIdle();
    // What the recogniser has heard so far replaces the text.
    ui::TouchDriver(graph).typeText(require(ui::findType(graph, "TextEditor"), "editor"),
                                    "How tall is the highest mountain");
    MainQueue::shared().advance(0.5);
    const Image image =
        snapshot(graph, dark ? "input_bar_dictation_dark.png" : "input_bar_dictation_light.png");

    // While dictating, neither the send nor the clear button is shown.
    EXPECT_FALSE(ui::findIdentifier(graph, "input-send"));
    EXPECT_FALSE(ui::findIdentifier(graph, "input-clear"));
    const Rect mic = require(ui::findIdentifier(graph, "speech-ready"), "mic").frame;
    const Color accent = AssetSymbols::accentBlue().color().resolved(
        dark ? UserInterfaceStyle::dark : UserInterfaceStyle::light);
    // 14 points down and right of centre should still be the accent disc; 6 points above centre
    // should be the white microphone.
    EXPECT_TRUE(colorNear(colorAt(image, mic.midX() + 14, mic.midY() + 14), accent, 0.12))
        << "the disc reaches beyond the frame";
    EXPECT_TRUE(colorNear(colorAt(image, mic.midX(), mic.midY() - 6), Color::white(), 0.15))
        << "the white microphone";
    // Cancelling the touch ends dictation, and draining the queue settles the bar before the next
    // pass.
    graph.touchCancelled();
    MainQueue::shared().runUntilIdle();
  }
}

}  // namespace
}  // namespace tz
