/*
 * Snapshot tests for the song search screen in light and dark styles. The fixture builds one view
 * model from scripted audio and recognition fakes, and hosts it over the scene background with a
 * fixed microphone answer and a meter randomness that always returns the midpoint. Each test
 * changes granted or catalogueSongs before calling show, then checks text frames, pixel colours
 * and counts in the rendered image.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "../song/song_search_fakes.h"
#include "app/resources/asset_symbols.h"
#include "scan/song_view/audio_meter_view.h"
#include "scan/song_view/scan_song_search_view.h"
#include "song_views_support.h"
#include "uikit/system_colors.h"

namespace tz::testing {
namespace {

Color pixel(const Image& image, double x, double y) {
  return image.bitmap()->color(static_cast<int>(x * image.scale()),
                               static_cast<int>(y * image.scale()));
}

// Each of the three channels is compared separately, and all of them must be within tolerance.
// Alpha is ignored.
bool near(const Color& a, const Color& b, double tolerance = 0.06) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

// Pixels within `rect` (points) near `color`.
int count(const Image& image, const Rect& rect, const Color& color, double tolerance = 0.1) {
  // The half-point stepping matches countNear in the match snapshot test.
  int n = 0;
  for (double y = rect.minY(); y < rect.maxY(); y += 0.5) {
    for (double x = rect.minX(); x < rect.maxX(); x += 0.5) {
      if (near(pixel(image, x, y), color, tolerance)) ++n;
    }
  }
  return n;
}

// text is the colour labels should be drawn in: black in light style and white in dark style.
struct Look {
  UIUserInterfaceStyle style;
  const char* name;
  Color text;
};
const Look kLooks[] = {{UIUserInterfaceStyle::light, "light", Color::black()},
                       {UIUserInterfaceStyle::dark, "dark", Color::white()}};

// The song search screen as the scan scene shows it: on the scene's
// background colour, which almost covers the blurred camera.
class SongSearchSnapshotTest : public SongViewTest {
 protected:
  SongSearchSnapshotTest() {
    SongSearchServices services;
    services.audioEngine = std::make_shared<ScriptedAudioEngine>();
    services.session = std::make_shared<ScriptedRecognitionSession>();
    services.stubEnabled = [] { return false; };
    // The closure reads catalogueSongs when it is called rather than when the model is made. A
    // test can therefore change the value in its body before show, as the empty-catalogue test
    // does with 0.
    services.countCatalogueSongs = [this](std::function<void(std::optional<std::size_t>)> answer) {
      answer(catalogueSongs);
    };
    model = SongSearchViewModel::make(services);
  }
  void show(const Look& look) {
    ScanSongSearchServices searchServices;
    // Microphone access is answered at once with granted, which a test can set to false before
    // show.
    searchServices.requestMicrophoneAccess = [this](std::function<void(bool)> completion) {
      completion(granted);
    };
    searchServices.openSettings = [] {};
    // The randomness always returns the middle of the range it is given, so the meter bars come
    // out the same on every run.
    searchServices.meterRandom = [] {
      return AudioMeterRandom([](double low, double high) { return (low + high) / 2; });
    };
    // The background sits under the screen and ignores the safe area, so it fills the whole
    // window, as in the scan scene.
    host(ui::ZStack({ui::View(AssetSymbols::backgroundPrimary().color()).ignoresSafeArea(),
                     ui::View(ScanSongSearchView(model, searchServices))}),
         look.style);
  }
  Color background(const Look& look) const {
    return AssetSymbols::backgroundPrimary().color().resolved(
        look.style == UIUserInterfaceStyle::dark ? UserInterfaceStyle::dark
                                                 : UserInterfaceStyle::light);
  }
  // A text that is not found gives an empty Rect, which tests detect with isEmpty.
  Rect textFrame(const std::string& text) {
    const ui::Node* node = ui::findText(controller_->graph(), text);
    return node ? node->frame : Rect();
  }

  std::shared_ptr<SongSearchViewModel> model;
  bool granted = true;
  std::optional<std::size_t> catalogueSongs = 3;
};

TEST_F(SongSearchSnapshotTest, IdleInvitesToStart) {
  for (const Look& look : kLooks) {
    show(look);
    const Image image = snapshot(std::string("song_search_idle_") + look.name + ".png");
    const Rect title = textFrame(ScanSongSearchView::kIdleText);
    ASSERT_FALSE(title.isEmpty());
    EXPECT_GT(count(image, title, look.text, 0.25), 200) << look.name;
    const Rect bubble = textFrame(ScanSongSearchView::kBubbleText);
    ASSERT_FALSE(bubble.isEmpty());
    // The bubble must sit more than 100 points below the bottom of the title.
    EXPECT_GT(bubble.minY(), title.maxY() + 100) << "the bubble sits low, over the picker";
    EXPECT_GT(count(image, bubble, look.text, 0.25), 150) << look.name;
    // The microphone is drawn above the title, in the text's colour.
    const Rect mic{title.midX() - 35, title.minY() - 70, 70, 70};
    EXPECT_GT(count(image, mic, look.text, 0.25), 100) << look.name;
    // The blurred circles colour the area around it.
    EXPECT_FALSE(near(pixel(image, title.midX() - 40, title.minY() - 20), background(look), 0.05));
    EXPECT_TRUE(near(pixel(image, 20, 200), background(look), 0.02)) << look.name;
  }
}

TEST_F(SongSearchSnapshotTest, AnEmptyCatalogueShowsTheCommandThatAddsSongs) {
  catalogueSongs = 0;
  for (const Look& look : kLooks) {
    show(look);
    const Image image = snapshot(std::string("song_search_empty_catalogue_") + look.name + ".png");
    const Rect title = textFrame(ScanSongSearchView::kEmptyCatalogueTitle);
    const Rect command = textFrame(ScanSongSearchView::kAddSongsCommand);
    ASSERT_FALSE(title.isEmpty());
    ASSERT_FALSE(command.isEmpty());
    EXPECT_GT(command.minY(), title.maxY()) << "the command comes under the title";
    EXPECT_GT(count(image, title, look.text, 0.25), 200) << look.name;
    EXPECT_GT(count(image, command, look.text, 0.25), 150) << look.name;
    // The whole command fits in the 390-point window, on one line.
    EXPECT_GE(command.minX(), 0);
    // 390 is the window width, so the whole command must lie on screen. A height under 30 points
    // means it did not wrap.
    EXPECT_LE(command.maxX(), 390);
    EXPECT_LT(command.height(), 30);
    // The empty-catalogue state replaces the idle invitation rather than adding to it.
    EXPECT_TRUE(textFrame(ScanSongSearchView::kIdleText).isEmpty());
  }
}

TEST_F(SongSearchSnapshotTest, ListeningShowsTheMeter) {
  for (const Look& look : kLooks) {
    show(look);
    model->start();
    // The level is set after start, and time then advances in two steps with a settle between
    // them, so the meter has time to show it before the snapshot.
    model->meterLevel = AudioMeterLevel::make(0.4f, 0.2f);
    MainQueue::shared().advance(0.2);
    settle();
    MainQueue::shared().advance(0.25);
    const Image image = snapshot(std::string("song_search_listening_") + look.name + ".png");
    const ui::Node* meter =
        ui::findIdentifier(controller_->graph(), ScanSongSearchView::kMeterIdentifier);
    ASSERT_NE(meter, nullptr);
    const Rect area = meter->frame;
    // Bars in the label colour: tall in the middle, short at the edges.
    const double column = area.width() / 12;
    const double centreX = area.minX() + column * 5.5;
    EXPECT_TRUE(near(pixel(image, centreX, area.midY() - 70), look.text, 0.1)) << look.name;
    // The centre of column 0 should have a bar at the middle line but background 40 points above
    // it, showing that the edge bars are short.
    const double edgeX = area.minX() + column / 2;
    EXPECT_TRUE(near(pixel(image, edgeX, area.midY()), look.text, 0.1)) << look.name;
    EXPECT_TRUE(near(pixel(image, edgeX, area.midY() - 40), background(look), 0.05)) << look.name;
    EXPECT_TRUE(near(pixel(image, centreX + 10, area.midY()), background(look), 0.05))
        << "gaps between the bars";
    EXPECT_GT(count(image, textFrame(ScanSongSearchView::kListeningText), look.text, 0.25), 150);
    // Listening is stopped so the next style starts from the idle screen.
    model->stop();
  }
}

TEST_F(SongSearchSnapshotTest, NoAccessAsksForTheMicrophone) {
  granted = false;
  for (const Look& look : kLooks) {
    show(look);
    const Image image = snapshot(std::string("song_search_no_access_") + look.name + ".png");
    const Rect title = textFrame("No Access");
    ASSERT_FALSE(title.isEmpty());
    EXPECT_GT(count(image, title, look.text, 0.25), 150) << look.name;
    const Color pink = systemPinkColor().resolved(look.style == UIUserInterfaceStyle::dark
                                                      ? UserInterfaceStyle::dark
                                                      : UserInterfaceStyle::light);
    // A 100 by 110 area directly above the title, where the pink symbol should fill more than 1500
    // samples.
    const Rect icon{title.midX() - 50, title.minY() - 110, 100, 110};
    EXPECT_GT(count(image, icon, pink, 0.1), 1500) << "the pink microphone symbol";
    EXPECT_FALSE(textFrame("SETTINGS").isEmpty());
  }
}

}  // namespace
}  // namespace tz::testing
