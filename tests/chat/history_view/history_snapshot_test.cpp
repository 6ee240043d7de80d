/*
 * Draws the chat history screen to images in light and dark and checks pixels and layout: the
 * empty state's centred placeholder title, list rows with long previews capped at two lines, the
 * title kept on one line at the window's smallest size, and a swiped row that uncovers a red
 * delete action. Each test saves chats through the fixture's saveChat, then builds a graph over
 * screen(), either with show() or directly at a chosen size. It calls snapshot() on that graph to
 * get an Image for probes such as brightness, inkPixels and colorAt.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/resources/generated_strings.h"
#include "app_fonts.h"
#include "broken_words.h"
#include "history_screen_fixture.h"
#include "render/window_host.h"
#include "snapshot_support.h"
#include "swiftui/inspection.h"

namespace tz::testing {
namespace {

// An empty subclass, so these cases run under their own suite name with the history screen fixture
// unchanged.
class HistorySnapshotTest : public HistoryScreenTest {};

TEST_F(HistorySnapshotTest, TheListAndTheEmptyStateInLightAndDark) {
  ScopedAppDrawing drawing;
  const ui::ColorScheme schemes[] = {ui::ColorScheme::light, ui::ColorScheme::dark};
  for (const ui::ColorScheme scheme : schemes) {
    const bool dark = scheme == ui::ColorScheme::dark;
    const std::string suffix = dark ? "_dark.png" : "_light.png";
    // show() builds a new graph on each pass, so the dark pass does not start from the light
    // pass's graph.
    show();
    graph->setColorScheme(scheme);
    graph->update();
    const Image image = snapshot(*graph, "history_empty" + suffix);
    // The 10×10 patch at (20, 700) is read as background: brighter than 0.5 in light, darker in
    // dark.
    EXPECT_EQ(brightness(image, Rect(20, 700, 10, 10)) > 0.5, !dark);
    const ui::Node* title =
        ui::findText(*graph, GeneratedStrings::Project::chatHistoryPlaceholderTitle());
    ASSERT_NE(title, nullptr);
    // More than 200 inked pixels inside the title's frame shows the title was drawn, not only laid
    // out.
    EXPECT_GT(inkPixels(image, title->frame), 200);
    // 195 is half of 390, the screen width that the swipe test also uses for its trailing edge.
    EXPECT_NEAR(title->frame.midX(), 195, 1) << "centred";
  }

  // The chats are saved once, before the loop, with distinct modified dates. Both schemes
  // therefore draw the same three rows.
  saveChat("What plant has heart-shaped leaves and climbs up a moss pole in the living room?",
           700000300);
  saveChat("Translate this menu into Italian", 700000200);
  saveChat("Solve 3x + 5 = 20 step by step", 700000100);
  for (const ui::ColorScheme scheme : schemes) {
    const bool dark = scheme == ui::ColorScheme::dark;
    const std::string suffix = dark ? "_dark.png" : "_light.png";
    show();
    graph->setColorScheme(scheme);
    graph->update();
    const Image image = snapshot(*graph, "history_list" + suffix);
    EXPECT_EQ(brightness(image, Rect(5, 700, 10, 10)) > 0.5, !dark);
    const ui::Node* row = ui::findText(*graph, "Translate this menu into Italian");
    ASSERT_NE(row, nullptr);
    EXPECT_GT(inkPixels(image, row->frame), 200);
    const ui::Node* longPreview = ui::findText(
        *graph, "What plant has heart-shaped leaves and climbs up a moss pole in the living room?");
    ASSERT_NE(longPreview, nullptr);
    // Two lines of 17-point text at 1.3 line height give 2 × 22.1 = 44.2 points; a third line
    // would pass this bound.
    EXPECT_LE(longPreview->frame.height(), 2 * 17 * 1.3) << "at most two lines";
  }
}

// At the window's smallest size the title is drawn whole on one line, over
// the empty state and over the list, and no word of the screen is broken
// across lines.
TEST_F(HistorySnapshotTest, AtTheSmallestSizeTheTitleStaysWhole) {
  ScopedAppDrawing drawing;
  AppFontsScope fonts;
  const Size minimum = WindowHostOptions{}.minimumSize;
  // Chats are saved only on the second pass, so the first pass draws the empty state and the
  // second draws the list.
  for (const bool withChats : {false, true}) {
    if (withChats) saveChat("Translate this menu into Italian, please", 700000200);
    for (const ui::ColorScheme scheme : {ui::ColorScheme::light, ui::ColorScheme::dark}) {
      const bool dark = scheme == ui::ColorScheme::dark;
      const std::string name = std::string("history_smallest_") + (withChats ? "list_" : "empty_") +
                               (dark ? "dark" : "light");
      SCOPED_TRACE(name);
      // The graph is built at the host's minimum size instead of through show(). Insets of 47 at
      // the top and 34 at the bottom take further room away from the screen.
      graph =
          std::make_unique<ui::ViewGraph>(ui::View(screen()), minimum, EdgeInsets{47, 0, 34, 0});
      graph->setColorScheme(scheme);
      graph->update();
      settle();
      const Image image = snapshot(*graph, name + ".png");
      EXPECT_EQ(wordsBrokenAcrossLines(*graph), std::vector<std::string>{});
      const ui::Node* title = ui::findText(*graph, GeneratedStrings::Project::history());
      ASSERT_NE(title, nullptr);
      // Exactly one band of the title's ink colour inside its frame means the title fills one
      // line; a wrapped title would give two bands.
      EXPECT_EQ(inkBands(image, title->frame, dark ? Color::white() : Color::black()), 1);
    }
  }
}

// Swiping a chat open slides its row left and shows the red delete action in
// the strip it uncovered at the trailing edge; the rest of the screen stays.
TEST_F(HistorySnapshotTest, ASwipedRowShowsDeleteAtItsTrailingEdgeOnly) {
  ScopedAppDrawing drawing;
  saveChat("Translate this menu into Italian", 700000200);
  saveChat("Solve 3x + 5 = 20 step by step", 700000100);
  const Color red = Color::fromRGB(0xFF3B30);
  for (const ui::ColorScheme scheme : {ui::ColorScheme::light, ui::ColorScheme::dark}) {
    const bool dark = scheme == ui::ColorScheme::dark;
    show();
    graph->setColorScheme(scheme);
    graph->update();
    const Rect text = ui::findText(*graph, "Translate this menu into Italian")->frame;
    // The drag runs 120 points left along the row's centre line, from x 300 to x 180.
    ui::TouchDriver(*graph).drag({300, text.midY()}, {180, text.midY()});
    settle();
    const Image image =
        snapshot(*graph, std::string("history_swiped") + (dark ? "_dark.png" : "_light.png"));
    const ui::Node& button = *ui::findIdentifier(*graph, "delete");
    // Together these two checks place the action at x 310 to 390, flush with the trailing edge.
    EXPECT_EQ(button.frame.maxX(), 390);
    EXPECT_EQ(button.frame.width(), 80);
    // The point 5 in from the right edge and 3 below the action's top lies on its background.
    EXPECT_TRUE(colorNear(colorAt(image, 390 - 5, button.frame.minY() + 3), red, 0.05));
    EXPECT_GT(inkPixels(image, button.frame.insetBy(4, 4)), 50) << "its title";
    // Left of the action: the screen's background and the slid row, no red.
    const Rect moved = ui::findText(*graph, "Translate this menu into Italian")->frame;
    EXPECT_DOUBLE_EQ(moved.minX(), text.minX() - 80);
    // The strip from x 2 to x 306 is sampled every 4 points, 12 below the row text's centre. The
    // looser 0.3 tolerance lets no reddish pixel pass.
    for (double x = 2; x < 390 - 80 - 2; x += 4) {
      EXPECT_FALSE(colorNear(colorAt(image, x, text.midY() + 12), red, 0.3)) << x;
    }
    // The other row is where it was, untouched.
    EXPECT_DOUBLE_EQ(ui::findText(*graph, "Solve 3x + 5 = 20 step by step")->frame.minX(),
                     text.minX());
  }
}

}  // namespace
}  // namespace tz::testing
