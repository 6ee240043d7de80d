/*
 * Pins the look of a scan mode button, and of the selection ring, for each mode, state and
 * highlight. The table shows the pattern: a normal button is drawn at 0.8 scale with a 0.8 alpha
 * circle and a 0.775 icon, a selected or active one at full size, and a highlight shrinks content
 * by 0.925. Song search alone swaps its colours when selected and turns pink when active; an
 * active mode shows the stop icon.
 */
#include "scan/picker/scan_mode_button_look.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tz {
namespace {

using Paint = ScanModePaint;
using State = ScanModeState;

TEST(ScanModeButtonLookTest, StateTable) {
  struct Case {
    ScanMode mode;
    State state;
    bool highlighted;
    ScanModeButtonLook expected;
  };
  const ScanModeIcon music = icon(ScanMode::songSearch);
  const ScanModeIcon math = icon(ScanMode::homework);
  // The stop icon is built here to compare against the active rows.
  const ScanModeIcon stop{ScanModeIcon::Source::symbol, "stop.fill", 22, FontWeight::heavy};
  // Highlighted rows are the unhighlighted content scale times 0.925: 0.8 gives 0.74 and 1 gives
  // 0.925, while circle alpha stays as it is.
  const std::vector<Case> cases = {
      {ScanMode::homework,
       State::normal,
       false,
       {0.8, 0.8, Paint::white, Paint::foregroundSecondaryMeadowDark, 0.775, math}},
      {ScanMode::homework,
       State::normal,
       true,
       {0.74, 0.8, Paint::white, Paint::foregroundSecondaryMeadowDark, 0.775, math}},
      {ScanMode::homework,
       State::selected,
       false,
       {1, 1, Paint::white, Paint::accentBlue, 1, math}},
      {ScanMode::homework,
       State::selected,
       true,
       {0.925, 1, Paint::white, Paint::accentBlue, 1, math}},
      {ScanMode::homework, State::active, false, {1, 1, Paint::white, Paint::accentBlue, 1, stop}},
      {ScanMode::songSearch,
       State::normal,
       false,
       {0.8, 0.8, Paint::white, Paint::foregroundSecondaryMeadowDark, 0.775, music}},
      {ScanMode::songSearch,
       State::selected,
       false,
       {1, 1, Paint::accentBlue, Paint::white, 1, music}},
      {ScanMode::songSearch,
       State::active,
       true,
       {0.925, 1, Paint::systemPink, Paint::white, 1, stop}},
  };
  for (const auto& testCase : cases) {
    // The trace names the mode, the state's numeric value and the highlight, so a failing row can
    // be found.
    SCOPED_TRACE(std::string(rawValue(testCase.mode)) + " state " +
                 std::to_string(static_cast<int>(testCase.state)) +
                 (testCase.highlighted ? " highlighted" : ""));
    const ScanModeButtonLook look =
        scanModeButtonLook(testCase.mode, testCase.state, testCase.highlighted);
    // Content scale is compared within a few units in the last place, as the highlighted values
    // need not come out bit-exact; the other fields must match exactly.
    EXPECT_DOUBLE_EQ(look.contentScale, testCase.expected.contentScale);
    EXPECT_EQ(look.circleAlpha, testCase.expected.circleAlpha);
    EXPECT_EQ(look.circleColor, testCase.expected.circleColor);
    EXPECT_EQ(look.iconTint, testCase.expected.iconTint);
    EXPECT_EQ(look.iconScale, testCase.expected.iconScale);
    EXPECT_EQ(look.icon, testCase.expected.icon);
  }
}

// Only song search colours the ring: accent blue, or system pink while active; any other selection
// keeps it white even when active.
TEST(ScanModeButtonLookTest, RingColours) {
  struct Case {
    ScanMode selection;
    bool active;
    Paint expected;
  };
  const std::vector<Case> cases = {
      {ScanMode::songSearch, false, Paint::accentBlue},
      {ScanMode::songSearch, true, Paint::systemPink},
      {ScanMode::homework, false, Paint::white},
      {ScanMode::coinDetector, true, Paint::white},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(std::string(rawValue(testCase.selection)) + (testCase.active ? " active" : ""));
    EXPECT_EQ(scanModeRingColor(testCase.selection, testCase.active), testCase.expected);
  }
}

}  // namespace
}  // namespace tz
