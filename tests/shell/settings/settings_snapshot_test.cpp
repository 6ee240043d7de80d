#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "../shell_test_images.h"
#include "app_fonts.h"
#include "broken_words.h"
#include "foundation/file_manager.h"
#include "graphics/text_measurer.h"
#include "render/node_snapshot.h"
#include "render/view_snapshot.h"
#include "render/window_host.h"
#include "render_fixture.h"
#include "settings_fixture.h"
#include "shell/settings/settings_row_views.h"
#include "uikit/alert_controller.h"
#include "utils/uikit/base_hosting_controller.h"

namespace tz::testing {
namespace {

// Points of a rectangle clearly apart from the background.
int inkPoints(const Image& image, const Rect& rect, const Color& background) {
  int count = 0;
  for (double y = rect.minY(); y < rect.maxY(); y += 1) {
    for (double x = rect.minX(); x < rect.maxX(); x += 1) {
      if (!colorNear(colorAt(image, x, y), background, 0.2)) ++count;
    }
  }
  return count;
}

const Color kLightBackground = Color::fromRGB(0xF3F5F8);
const Color kDarkBackground = Color::fromRGB(0x0E1116);

class SettingsSnapshotTest : public SettingsFixture {
 protected:
  void showIn(UIUserInterfaceStyle style) {
    show();
    window->setOverrideUserInterfaceStyle(style);
    settle();
  }
  const ui::Node& node(const std::string& text) {
    const ui::Node* found = ui::findText(graph(), text);
    if (!found) throw std::runtime_error("no text " + text);
    return *found;
  }

  AppImagesScope images_;
};

// The screen in both appearances: its background, the group headers in the
// meadow colour, the row titles in the label colour, the Appearance row's
// value and the switch in the accent blue.
TEST_F(SettingsSnapshotTest, SettingsScreenInLightAndDark) {
  for (UIUserInterfaceStyle style : {UIUserInterfaceStyle::light, UIUserInterfaceStyle::dark}) {
    const bool dark = style == UIUserInterfaceStyle::dark;
    showIn(style);
    const std::string name = std::string("settings_") + (dark ? "dark" : "light") + ".png";
    SCOPED_TRACE(name);
    const Image image = keep(renderViewToPNG(*window, 2), name);

    const Color background = dark ? kDarkBackground : kLightBackground;
    EXPECT_TRUE(colorNear(colorAt(image, 20, 20), background, 0.04)) << "under the status bar";
    EXPECT_FALSE(colorNear(colorAt(image, 195, 30), background, 0.04))
        << "the blurred circles above the title";
    EXPECT_TRUE(colorNear(colorAt(image, 5, 400), background, 0.04)) << "the row's side inset";

    const Color label = dark ? Color::white() : Color::black();
    EXPECT_GT(pointsNear(image, node("Settings").frame, label, 0.15), 60) << "the header title";
    EXPECT_GT(pointsNear(image, node("Privacy Policy").frame, label, 0.2), 30);
    const Color meadow = dark ? Color::fromRGB(0x93B5A8) : Color::fromRGB(0x5E7A70);
    EXPECT_GT(pointsNear(image, node("SOCIAL").frame, meadow, 0.1), 20) << "group header colour";

    const ui::Node& toggle = *ui::findIdentifier(graph(), "switch-on");
    const Color accent = dark ? Color::fromRGB(0x4C8DFF) : Color::fromRGB(0x2E6FF2);
    EXPECT_TRUE(
        colorNear(colorAt(image, toggle.frame.minX() + 8, toggle.frame.midY()), accent, 0.05))
        << "the switch is on, in the accent blue";
    EXPECT_GT(inkPoints(image, node("Automatic").frame, background), 40) << "the appearance value";
    EXPECT_LT(pointsNear(image, node("Automatic").frame, label, 0.2), 5) << "in a softer colour";

    const ui::Node& title = node("Vibration");
    const Rect icon(title.frame.minX() - 10 - 28, title.frame.midY() - 14, 28, 28);
    EXPECT_GT(pointsNear(image, icon, label, 0.2), 15) << "the row icon in the label colour";
  }
}

// A row title too long for two lines shrinks until it fits them, drawn
// whole in the row's 48 points; a short title next to it keeps its size.
TEST_F(SettingsSnapshotTest, ALongRowTitleShrinksIntoTwoLines) {
  const std::string longTitle =
      "Tell me about new features, helpful tips and the occasional special offer, now and then";
  const ui::View rows = ui::VStack(
      0.0, {ui::View(SettingsRowView{"Vibration", ui::EmptyView(), true, ui::EmptyView()}),
            ui::View(SettingsRowView{longTitle, ui::EmptyView(), true, ui::EmptyView()})});
  ui::ViewGraph graph(
      ui::ZStack({ui::View(Color::white()).ignoresSafeArea(),
                  ui::View(SettingsGroupView{std::string("General"), ui::EmptyView(), rows})}),
      {390, 240}, {});
  graph.update();
  const Image image = keep(renderGraphToPNG(graph, 2), "settings_row_long_title.png");

  const ui::Node* title = ui::findText(graph, longTitle);
  ASSERT_NE(title, nullptr);
  EXPECT_LT(ui::contentOf<ui::TextContent>(*title).textScale, 0.95);
  EXPECT_GE(ui::contentOf<ui::TextContent>(*title).textScale, 0.1);
  const double line =
      textMeasurer()
          ->metrics(Font::systemFont(17 * ui::contentOf<ui::TextContent>(*title).textScale))
          .lineHeight();
  EXPECT_GT(title->frame.height(), line * 1.5) << "two lines";
  EXPECT_LE(title->frame.height(), 48);
  const Rect frame = title->frame;
  const Rect upper(frame.minX(), frame.minY(), frame.width(), frame.height() / 2);
  const Rect lower(frame.minX(), frame.midY(), frame.width(), frame.height() / 2);
  EXPECT_GT(pointsNear(image, upper, Color::black(), 0.3), 40) << "the first line";
  EXPECT_GT(pointsNear(image, lower, Color::black(), 0.3), 40) << "the second line";
  EXPECT_EQ(ui::contentOf<ui::TextContent>(*ui::findText(graph, "Vibration")).textScale, 1);
}

// The header's background and divider appear as the list scrolls under it
// (in a window too short for the whole list).
TEST_F(SettingsSnapshotTest, TheHeaderBarFadesInWhileTheListScrolls) {
  showIn(UIUserInterfaceStyle::light);
  window->setFrame(Rect(0, 0, 390, 600));
  settle();
  const double dividerY = 47 + 60 - 0.5;
  const Image resting = keep(renderViewToPNG(*window, 2), "settings_header_resting.png");
  EXPECT_TRUE(colorNear(colorAt(resting, 300, dividerY), kLightBackground, 0.02))
      << "no divider at rest";

  ASSERT_TRUE(graph().scrollWheel({195, 400}, 0, 30));
  settle();
  const Image scrolled = keep(renderViewToPNG(*window, 2), "settings_header_scrolled.png");
  EXPECT_FALSE(colorNear(colorAt(scrolled, 300, dividerY), kLightBackground, 0.02))
      << "the divider under the opaque bar";
}

// While the mail program starts (its launcher took 1.4 s to refuse the
// draft here), the Support row shows a spinning indicator in place of its
// chevron; it goes when the launcher answers, or after a while when the
// launcher stays as long as the mail program it opened.
TEST_F(SettingsSnapshotTest, SupportShowsProgressWhileTheMailProgramStarts) {
  holdMail = true;
  mailTaken = false;
  showIn(UIUserInterfaceStyle::light);
  const Rect trailing(390 - 15 - 40, node("Support").frame.minY(), 40,
                      node("Support").frame.height());
  const Image resting = keep(renderViewToPNG(*window, 2), "settings_support_resting.png");

  tapRow("Support");  // the screen settles a second on
  ASSERT_TRUE(heldMail) << "the mail program is starting";
  const ui::Node* spinner = ui::findIdentifier(graph(), "row-progress");
  ASSERT_NE(spinner, nullptr) << "progress on the Support row";
  EXPECT_TRUE(trailing.contains(spinner->frame.center())) << "where the chevron was";
  const Image waiting = keep(renderViewToPNG(*window, 2), "settings_support_waiting.png");
  EXPECT_GT(inkPoints(waiting, spinner->frame, kLightBackground), 20) << "the spinner is drawn";
  int changed = 0;
  for (double y = trailing.minY(); y < trailing.maxY(); y += 1) {
    for (double x = trailing.minX(); x < trailing.maxX(); x += 1) {
      if (!colorNear(colorAt(resting, x, y), colorAt(waiting, x, y), 0.2)) ++changed;
    }
  }
  EXPECT_GT(changed, 20) << "the chevron gave way to the spinner";
  tapRow("Support");
  EXPECT_EQ(std::count(journal->begin(), journal->end(), "mail support@tezmo.app"), 1)
      << "a second press starts no second mail program";

  heldMail(false);
  settle();
  EXPECT_EQ(ui::findIdentifier(graph(), "row-progress"), nullptr);
  auto alert = std::dynamic_pointer_cast<UIAlertController>(host->presentedViewController());
  ASSERT_NE(alert, nullptr) << "the refusal is said once the launcher answers";
  EXPECT_EQ(alert->message(), "Something went wrong.");
  host->dismiss(false);
  settle();

  // A launcher that stays while its mail program is open: the row shows
  // progress for a while only.
  heldMail = nullptr;
  tapRow("Support");
  ASSERT_TRUE(heldMail);
  EXPECT_NE(ui::findIdentifier(graph(), "row-progress"), nullptr);
  MainQueue::shared().advance(SettingsActions::kMailStartPatience);
  settle();
  EXPECT_EQ(ui::findIdentifier(graph(), "row-progress"), nullptr);
  EXPECT_EQ(host->presentedViewController(), nullptr);
}

// The sheet over the settings screen: the title, the close button and three
// rows, the chosen one marked in the accent blue.
TEST_F(SettingsSnapshotTest, AppearanceSheetInLightAndDark) {
  for (UIUserInterfaceStyle style : {UIUserInterfaceStyle::light, UIUserInterfaceStyle::dark}) {
    const bool dark = style == UIUserInterfaceStyle::dark;
    settings->theme = dark ? Theme::dark : Theme::light;
    showIn(style);
    tapRow("Appearance");
    auto sheet = std::dynamic_pointer_cast<BaseHostingController>(host->presentedViewController());
    ASSERT_NE(sheet, nullptr);
    settle();
    sheet->graph().updateIfNeeded();
    const std::string name = std::string("appearance_sheet_") + (dark ? "dark" : "light") + ".png";
    SCOPED_TRACE(name);
    const Image image = keep(renderViewToPNG(*window, 2), name);

    const Rect sheetFrame = sheet->view()->convertRectTo(sheet->view()->bounds(), window.get());
    EXPECT_NEAR(sheetFrame.height(), 280, 1);
    EXPECT_NEAR(sheetFrame.maxY(), 844, 1);
    const Color grouped = dark ? Color::black() : Color::fromRGB(0xF2F2F7);
    EXPECT_TRUE(colorNear(colorAt(image, 8, sheetFrame.minY() + 30), grouped, 0.04));
    // The sheet's top corners are rounded: the dimmed screen shows in them.
    const Color screen = dark ? kDarkBackground : kLightBackground;
    const Color dimmed(screen.red() * 0.8, screen.green() * 0.8, screen.blue() * 0.8);
    for (double x : {0.5, 389.5}) {
      EXPECT_TRUE(colorNear(colorAt(image, x, sheetFrame.minY() + 0.5), dimmed, 0.02)) << x;
    }

    const ui::Node* chosen = ui::findText(sheet->graph(), dark ? "Dark" : "Light");
    ASSERT_NE(chosen, nullptr);
    const Rect markArea(sheetFrame.maxX() - 15 - 30, sheetFrame.minY() + chosen->frame.minY(), 30,
                        chosen->frame.height());
    const Color accent = dark ? Color::fromRGB(0x4C8DFF) : Color::fromRGB(0x2E6FF2);
    EXPECT_GT(pointsNear(image, markArea, accent, 0.08), 40) << "the selection mark";
    const ui::Node* title = ui::findText(sheet->graph(), "Appearance");
    ASSERT_NE(title, nullptr);
    const Color label = dark ? Color::white() : Color::black();
    EXPECT_GT(pointsNear(image, title->frame.offsetBy(0, sheetFrame.minY()), label, 0.2), 30);
    host->dismiss(false);
    settle();
  }
}

// At the window's smallest size no word of the screen or of its appearance
// sheet is broken across lines: the Appearance row's title and its value
// shrink, the title drawn on one line.
TEST_F(SettingsSnapshotTest, AtTheSmallestSizeRowTitlesShrinkRatherThanBreakAWord) {
  AppFontsScope fonts;
  const Size minimum = WindowHostOptions{}.minimumSize;
  for (UIUserInterfaceStyle style : {UIUserInterfaceStyle::light, UIUserInterfaceStyle::dark}) {
    const bool dark = style == UIUserInterfaceStyle::dark;
    UIScreen::main().configure(minimum, 2, {47, 0, 34, 0});
    showIn(style);
    const std::string name = std::string("settings_smallest_") + (dark ? "dark" : "light");
    SCOPED_TRACE(name);
    const Image image = keep(renderViewToPNG(*window, 2), name + ".png");
    ASSERT_EQ(image.size(), minimum);
    EXPECT_EQ(wordsBrokenAcrossLines(graph()), std::vector<std::string>{});
    const ui::Node& title = node("Appearance");
    EXPECT_EQ(inkBands(image, title.frame, dark ? Color::white() : Color::black()), 1);

    tapRow("Appearance");
    auto sheet = std::dynamic_pointer_cast<BaseHostingController>(host->presentedViewController());
    ASSERT_NE(sheet, nullptr);
    sheet->graph().updateIfNeeded();
    EXPECT_EQ(wordsBrokenAcrossLines(sheet->graph()), std::vector<std::string>{});
    host->dismiss(false);
    settle();
  }
  UIScreen::main().reset();
}

}  // namespace
}  // namespace tz::testing
