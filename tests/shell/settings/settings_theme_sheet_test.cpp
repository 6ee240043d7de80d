/*
 * Exercises the theme sheet that the settings screen's Appearance row presents: how it is
 * presented and sized, which row carries the selection mark after each tap, what each choice
 * stores and logs, the haptics of its close button, how wide a row's tap target is, and whether
 * every frame of its coming up and going down matches a fresh redraw. The fixture's helpers open
 * the sheet through a row tap, then force layout and a graph update so its nodes have frames
 * before any lookup. Taps inside the sheet go through the sheet's own graph, settle the shared
 * fixture and refresh that graph again.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/diagnostics.h"
#include "misuse_channel.h"
#include "render/window_host.h"
#include "settings_fixture.h"
#include "uikit/sheet_presentation_controller.h"
#include "utils/uikit/base_hosting_controller.h"

namespace tz::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Every helper finds nodes by their visible title, so renaming a row's text breaks these lookups
// rather than the code under test.
class SettingsThemeSheetTest : public SettingsFixture {
 protected:
  // Opens the sheet from the Appearance row.
  std::shared_ptr<BaseHostingController> openSheet() {
    tapRow("Appearance");
    // The cast yields null when nothing is presented or the presented controller is not a hosting
    // controller; the helper returns that null and each caller asserts on it.
    auto sheet = std::dynamic_pointer_cast<BaseHostingController>(host->presentedViewController());
    if (sheet) {
      // Layout comes before the graph update so the sheet has its size, and the nodes found
      // afterwards carry frames that taps and position checks can use.
      sheet->view()->layoutIfNeeded();
      sheet->graph().updateIfNeeded();
    }
    return sheet;
  }
  static void tapIn(ui::ViewGraph& graph, const std::string& title) {
    const ui::Node* text = ui::findText(graph, title);
    // Throwing aborts the test with the missing title named, instead of silently tapping nothing.
    if (!text) throw std::runtime_error("no row " + title);
    ui::TouchDriver(graph).tap(*text);
  }
  void tapSheetRow(BaseHostingController& sheet, const std::string& title) {
    tapIn(sheet.graph(), title);
    // Settling runs the work queued by the tap; the sheet's graph is refreshed afterwards so
    // checked() and later lookups see the state the tap produced.
    settle();
    sheet.graph().updateIfNeeded();
  }
  // The row titles whose selection mark is on.
  static std::vector<std::string> checked(const ui::ViewGraph& graph) {
    std::vector<std::string> result;
    // Only these three titles are examined, in this fixed order, so the result lists marked rows
    // in that order and is empty when no mark is found.
    for (const char* title : {"Automatic", "Light", "Dark"}) {
      const ui::Node* text = ui::findText(graph, title);
      // A title without a Button ancestor is skipped rather than treated as an error.
      const ui::Node* button = text ? ui::ancestorOfType(*text, "Button") : nullptr;
      if (!button) continue;
      const std::function<bool(const ui::Node&)> isMark = [](const ui::Node& node) {
        return ui::imageNameOf(node) == "checkmark.circle.fill";
      };
      // Depth-first walk of the button's subtree with an explicit stack; the first node drawing
      // the filled circle mark records the title and stops the walk, so each row is listed at most
      // once.
      std::vector<const ui::Node*> stack{button};
      while (!stack.empty()) {
        const ui::Node* node = stack.back();
        stack.pop_back();
        if (isMark(*node)) {
          result.push_back(title);
          break;
        }
        for (const auto& child : node->children) stack.push_back(child.get());
      }
    }
    return result;
  }
};

TEST_F(SettingsThemeSheetTest, OpensAsAShortSheetThatCanGrow) {
  show();
  auto sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  // The press event must be the journal's first entry, so showing the screen may log nothing
  // before it.
  EXPECT_EQ(journal->front(), "event Settings Cell Pressed Value=appearance");
  EXPECT_EQ(sheet->modalPresentationStyle, UIModalPresentationStyle::formSheet);
  const UISheetPresentationController* presentation = sheet->sheetPresentationController();
  ASSERT_NE(presentation, nullptr);
  ASSERT_EQ(presentation->detents.size(), 2u);
  UISheetPresentationController::Detent::ResolutionContext context;
  // With the maximum fixed at 700 points, the first detent must resolve to 280, the short sheet;
  // the second is the standard large detent that lets it grow.
  context.maximumDetentValue = 700;
  EXPECT_EQ(presentation->detents[0].resolvedHeight(context), 280);
  EXPECT_EQ(presentation->detents[1], UISheetPresentationController::Detent::large());
  EXPECT_FALSE(presentation->prefersGrabberVisible);
  // A fresh fixture holds the automatic theme, so only Automatic is marked.
  EXPECT_THAT(checked(sheet->graph()), ElementsAre("Automatic"));
}

// A choice is stored at once, logged, and leaves the sheet open; the
// settings screen behind shows the new name.
TEST_F(SettingsThemeSheetTest, ChoosingAThemeStoresLogsAndStaysOpen) {
  show();
  auto sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  // Drops the press event logged when the sheet opened, so the journal check below sees theme
  // changes only.
  journal->clear();

  tapSheetRow(*sheet, "Dark");
  EXPECT_EQ(settings->theme.value(), Theme::dark);
  EXPECT_THAT(checked(sheet->graph()), ElementsAre("Dark"));
  EXPECT_EQ(host->presentedViewController(), sheet);
  // The lookup is in the settings screen's graph, not the sheet's, showing that the Appearance
  // row's value updated behind the open sheet.
  EXPECT_NE(ui::findText(graph(), "Dark"), nullptr) << "the Appearance row follows";

  // Choosing Dark again while it is already chosen still logs a change, as the second expected
  // journal entry shows.
  tapSheetRow(*sheet, "Dark");
  tapSheetRow(*sheet, "Light");
  tapSheetRow(*sheet, "Automatic");
  EXPECT_THAT(*journal, ElementsAre("event Settings Theme Changed Value=dark",
                                    "event Settings Theme Changed Value=dark",
                                    "event Settings Theme Changed Value=light",
                                    "event Settings Theme Changed Value=auto"));
  EXPECT_EQ(settings->theme.value(), Theme::automatic);
}

TEST_F(SettingsThemeSheetTest, TheCloseButtonDismissesWithItsHaptic) {
  show();
  auto sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  // Cleared after opening so only the close tap's haptic is counted.
  HapticLog::shared().clear();
  ui::TouchDriver(sheet->graph()).tap(*ui::findIdentifier(sheet->graph(), "close"));
  settle();
  EXPECT_EQ(host->presentedViewController(), nullptr);
  EXPECT_EQ(HapticLog::shared().records().size(), 1u);
  // Closing stores nothing: the theme stays at its automatic default.
  EXPECT_EQ(settings->theme.value(), Theme::automatic);
}

TEST_F(SettingsThemeSheetTest, NoHapticsWhileVibrationIsOff) {
  // Set before the screen is shown; neither the row choice nor the close button may then record a
  // haptic.
  settings->vibrationOn = false;
  show();
  auto sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  tapSheetRow(*sheet, "Light");
  ui::TouchDriver(sheet->graph()).tap(*ui::findIdentifier(sheet->graph(), "close"));
  settle();
  EXPECT_EQ(settings->theme.value(), Theme::light);
  EXPECT_THAT(HapticLog::shared().records(), IsEmpty());
}

// A row answers anywhere across it, not only on its title, icon or mark:
// near its leading edge, in the gap before the mark, near its trailing edge.
TEST_F(SettingsThemeSheetTest, AThemeRowTakesTapsAcrossItsWidth) {
  show();
  auto sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  struct Case {
    const char* row;
    // A fraction of the row's width: 0.02 of a row 350 points wide taps 7 points in from its
    // leading edge.
    double across;  // share of the row's width
    Theme expected;
  };
  // Each case asks for a theme different from the one the previous case left, starting from
  // automatic, so every expectation is a change the tap itself must cause.
  const Case cases[] = {{"Dark", 0.02, Theme::dark},
                        {"Light", 0.55, Theme::light},
                        {"Automatic", 0.7, Theme::automatic},
                        {"Dark", 0.98, Theme::dark}};
  for (const Case& c : cases) {
    const ui::Node* text = ui::findText(sheet->graph(), c.row);
    const ui::Node* button = text ? ui::ancestorOfType(*text, "Button") : nullptr;
    ASSERT_NE(button, nullptr) << c.row;
    // The Button ancestor's frame spans the whole row, so these positions reach areas outside the
    // title text.
    const Rect row = button->frame;
    ui::TouchDriver(sheet->graph()).tap(Point{row.minX() + row.width() * c.across, row.midY()});
    settle();
    sheet->graph().updateIfNeeded();
    EXPECT_EQ(settings->theme.value(), c.expected) << c.row << " at " << c.across;
  }
}

// The Appearance row of the settings screen opens the sheet from its gap too.
TEST_F(SettingsThemeSheetTest, TheAppearanceRowOpensTheSheetFromItsGap) {
  show();
  const ui::Node* text = ui::findText(graph(), "Appearance");
  const ui::Node* button = text ? ui::ancestorOfType(*text, "Button") : nullptr;
  ASSERT_NE(button, nullptr);
  // Twenty points right of the button's centre aims at the gap named above instead of at the title
  // text.
  ui::TouchDriver(graph()).tap(Point{button->frame.midX() + 20, button->frame.midY()});
  settle();
  EXPECT_NE(std::dynamic_pointer_cast<BaseHostingController>(host->presentedViewController()),
            nullptr);
}

TEST_F(SettingsThemeSheetTest, OnlyTheFirstTwoRowsAreUnderlined) {
  show();
  auto sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  const auto dividers = ui::findAllNodes(
      sheet->graph(), [](const ui::Node& node) { return node.typeName == "Divider"; });
  // Three rows give two dividers; a divider for a group header or under the last row would raise
  // the count.
  ASSERT_EQ(dividers.size(), 2u) << "no group header, and none under Dark";
  const ui::Node* light = ui::findText(sheet->graph(), "Light");
  const ui::Node* dark = ui::findText(sheet->graph(), "Dark");
  // Lying between the tops of Light and Dark places the second divider under Light, with none
  // under Dark.
  EXPECT_LT(dividers[1]->frame.minY(), dark->frame.minY());
  EXPECT_GT(dividers[1]->frame.minY(), light->frame.minY());
}

// Each frame of the sheet coming up and going down in a desktop window
// matches the window drawn afresh.
TEST_F(SettingsThemeSheetTest, EveryFrameOfTheSheetsTransitionsIsDrawnWhole) {
  show();
  WindowHostOptions options{"settings sheet", {390, 844}};
  // With the redraw check on, mismatches between a drawn frame and a fresh redraw are recorded
  // under kRedrawCheckDomain, which noReportsIn reads.
  options.redrawCheck = true;
  WindowHost windowHost(window, options);
  // On the virtual clock, advance() below moves animation time by exact steps instead of wall
  // time.
  MainQueue::shared().useVirtualClock();
  windowHost.show();
  // Reports recorded while the window first appeared are dropped, so only the transitions' frames
  // are judged.
  clearRecordedMisuse();
  windowHost.drawPendingFrame();
  // Frames come at uneven times, as they do on the real clock.
  const auto frames = [&](int count) {
    for (int i = 0; i < count; ++i) {
      // Steps cycle 4, 13 and 21 ms, 38 ms per cycle; 60 frames make 20 cycles, 0.76 s of
      // animation in all.
      MainQueue::shared().advance(i % 3 == 0 ? 0.004 : i % 3 == 1 ? 0.013 : 0.021);
      // Layout runs before each draw so the frame drawn reflects the animation's state at the new
      // time.
      window->layoutIfNeeded();
      windowHost.drawPendingFrame();
    }
  };
  const ui::Node* row = ui::findText(graph(), "Appearance");
  ASSERT_NE(row, nullptr);
  ui::TouchDriver(graph()).tap(*row);
  frames(60);
  // The sheet is looked up only after the frames have run its presentation.
  auto sheet = std::dynamic_pointer_cast<BaseHostingController>(host->presentedViewController());
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(noReportsIn(kRedrawCheckDomain)) << "coming up";
  clearRecordedMisuse();
  ui::TouchDriver(sheet->graph()).tap(*ui::findIdentifier(sheet->graph(), "close"));
  frames(60);
  EXPECT_EQ(host->presentedViewController(), nullptr);
  EXPECT_TRUE(noReportsIn(kRedrawCheckDomain)) << "going down";
  clearRecordedMisuse();
  windowHost.close();
}

}  // namespace
}  // namespace tz::testing
