/*
 * Takes snapshots of the history screen in light and dark schemes: first the empty state, then a
 * list of three saved chats. Each image is taken by snapshot under a name with the scheme suffix.
 * It is then checked by measurement rather than by eye. The background patch's brightness must
 * follow the scheme, and the key texts must draw enough ink pixels. The placeholder title must be
 * centred, and the long preview must stay within two lines.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/resources/generated_strings.h"
#include "history_screen_fixture.h"
#include "snapshot_support.h"
#include "swiftui/inspection.h"

namespace tz::testing {
namespace {

class HistorySnapshotTest : public HistoryScreenTest {};

TEST_F(HistorySnapshotTest, TheListAndTheEmptyStateInLightAndDark) {
  ScopedAppDrawing drawing;
  const ui::ColorScheme schemes[] = {ui::ColorScheme::light, ui::ColorScheme::dark};
  for (const ui::ColorScheme scheme : schemes) {
    const bool dark = scheme == ui::ColorScheme::dark;
    const std::string suffix = dark ? "_dark.png" : "_light.png";
    // show() rebuilds the screen on each pass, so each scheme renders from a fresh view graph.
    show();
    graph->setColorScheme(scheme);
    graph->update();
    const Image image = snapshot(*graph, "history_empty" + suffix);
    // A background patch near the bottom is bright only in the light scheme.
    EXPECT_EQ(brightness(image, Rect(20, 700, 10, 10)) > 0.5, !dark);
    const ui::Node* title =
        ui::findText(*graph, GeneratedStrings::Project::chatHistoryPlaceholderTitle());
    ASSERT_NE(title, nullptr);
    EXPECT_GT(inkPixels(image, title->frame), 200);
    EXPECT_NEAR(title->frame.midX(), 195, 1) << "centred";
  }

  // The long preview is the newest chat, so it comes first in the list.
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
    // 2 × 17 × 1.3 allows a height of 44.2 points.
    EXPECT_LE(longPreview->frame.height(), 2 * 17 * 1.3) << "at most two lines";
  }
}

}  // namespace
}  // namespace tz::testing
