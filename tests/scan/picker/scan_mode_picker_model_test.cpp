/*
 * Drives the scan mode picker model directly, without a view, through its press and scroll calls.
 * makePicker builds a picker with recorders for presses, selection changes and haptics, installs
 * scrollTo and ringChanged hooks and lays it out 390 wide, after which the ring colour has been
 * reported. The tests check how content offsets map to modes, how flings snap, how drags change
 * the mode button by button, which presses select or act, how the active look is cleared, and that
 * vibration off silences every haptic while modes still change.
 */
#include "scan/picker/scan_mode_picker_model.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace tz {
namespace {

using Impact = UIImpactFeedbackGenerator::Style;

// Records what the picker reports and asks for.
class ScanModePickerModelTest : public ::testing::Test {
 protected:
  ScanModePickerModel& makePicker(ScanMode selection = ScanMode::homework) {
    picker_ = std::make_unique<ScanModePickerModel>(
        selection, [this](ScanMode mode) { pressed_.push_back(mode); },
        [this](ScanMode mode) { changed_.push_back(mode); },
        ScanModePickerModel::Services{
            [this] { return vibrationOn_; },
            [this](const HapticEvent& event) { haptics_.push_back(event); }});
    // Every scroll the model asks for must be animated; the target offsets are kept for checking.
    picker_->scrollTo = [this](double x, bool animated) {
      EXPECT_TRUE(animated);
      scrolls_.push_back(x);
    };
    picker_->ringChanged = [this](ScanModePaint color, bool) { ring_ = color; };
    // Layout runs after the hooks are set, so the initial ring colour reaches ringChanged.
    layout_ = picker_->layout({390, 100});
    return *picker_;
  }

  // A press on a button that ends inside it.
  void tap(ScanMode mode) {
    picker_->pressBegan(mode);
    // (30, 30) is the middle of a 60 x 60 button, in the button's own coordinates.
    picker_->pressEnded(mode, {30, 30});
  }

  std::vector<ScanModeState> states() const {
    std::vector<ScanModeState> result;
    for (ScanMode mode : picker_->items()) result.push_back(picker_->button(mode).state);
    return result;
  }

  bool vibrationOn_ = true;
  std::unique_ptr<ScanModePickerModel> picker_;
  ScanModePickerLayout layout_;
  std::vector<ScanMode> pressed_;
  std::vector<ScanMode> changed_;
  std::vector<HapticEvent> haptics_;
  std::vector<double> scrolls_;
  // Starts pink so that seeing white or accent blue proves the picker reported a colour.
  ScanModePaint ring_ = ScanModePaint::systemPink;
};

// A huge but finite offset, used beside infinity to check that both ends clamp.
constexpr double kFar = 1e300;
// Content offset x that centres button i in a 390 wide picker.
constexpr double centred(int index) { return 76.0 * index + 38 - 195; }

TEST_F(ScanModePickerModelTest, StartsWithTheSelectionCentredAndDrawnSelected) {
  auto& picker = makePicker();
  // The side insets are half the 390 width, so the first and last buttons can both reach the
  // centre; 532 is seven buttons at a 76-point pitch.
  EXPECT_EQ(layout_.contentInset, (EdgeInsets{20, 195, 0, 195}));
  EXPECT_EQ(layout_.contentSize, (Size{532, 60}));
  // centred(1) = 76 + 38 - 195 = -81.
  EXPECT_EQ(layout_.contentOffsetX, centred(1));
  // The 60-point button sits 8 points into its 76-point slot.
  EXPECT_EQ(ScanModePickerModel::buttonFrame(1), (Rect{84, 0, 60, 60}));
  using S = ScanModeState;
  EXPECT_EQ(states(), (std::vector<S>{S::normal, S::selected, S::normal, S::normal, S::normal,
                                      S::normal, S::normal}));
  EXPECT_FALSE(picker.selectionActive());
  EXPECT_EQ(ring_, ScanModePaint::white);
  EXPECT_TRUE(changed_.empty());
  EXPECT_TRUE(haptics_.empty());
}

TEST_F(ScanModePickerModelTest, ModeUnderTheRingAtAnOffset) {
  auto& picker = makePicker();
  struct Case {
    std::string name;
    double offsetX;
    ScanMode expected;
  };
  // A mode's range ends halfway to the next centre: centred(0) + 38 = -157 + 38 = -119, so -119.01
  // still gives the first mode and -119 the second. Beyond either end, out to infinity, the end
  // mode is kept.
  const std::vector<Case> cases = {
      {"first centred", centred(0), ScanMode::songSearch},
      {"second centred", centred(1), ScanMode::homework},
      {"last centred", centred(6), ScanMode::coinDetector},
      {"just before the second button's pitch", -119.01, ScanMode::songSearch},
      {"at the second button's pitch", -119, ScanMode::homework},
      {"a little before the first", -230, ScanMode::songSearch},
      {"far before the first", -1e9, ScanMode::songSearch},
      {"farthest before the first", -kFar, ScanMode::songSearch},
      {"a little past the last", centred(6) + 60, ScanMode::coinDetector},
      {"far past the last", 1e9, ScanMode::coinDetector},
      {"farthest past the last", kFar, ScanMode::coinDetector},
      {"infinitely far past the last", std::numeric_limits<double>::infinity(),
       ScanMode::coinDetector},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    EXPECT_EQ(picker.modeAtOffset(testCase.offsetX), testCase.expected);
  }
}

TEST_F(ScanModePickerModelTest, AFlingEndsExactlyOnAButton) {
  auto& picker = makePicker();
  struct Case {
    double targetX;
    double expectedX;
  };
  // Targets snap to the nearest centre: 20 off either side stays on button 3, 40 below passes the
  // 38-point halfway mark to button 2, and far targets clamp to the ends.
  const std::vector<Case> cases = {
      {centred(3) + 20, centred(3)},
      {centred(3) - 20, centred(3)},
      {centred(3) - 40, centred(2)},
      {-kFar, centred(0)},
      {kFar, centred(6)},
      {centred(6), centred(6)},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.targetX);
    Point target{testCase.targetX, -7};
    picker.scrollViewWillEndDragging({3, 0}, target);
    // Only x is snapped; y is left at -7.
    EXPECT_EQ(target, (Point{testCase.expectedX, -7}));
  }
  EXPECT_TRUE(changed_.empty()) << "snapping the target selects nothing";
}

TEST_F(ScanModePickerModelTest, DraggingChangesTheModeButtonByButtonAndSettlesOnIt) {
  auto& picker = makePicker();
  picker.scrollViewWillBeginDragging();
  // Steps of 19 from -81 give -62, -43, -24, -5, 14, 33; the mode changes at -43, halfway to
  // translator, and at 33, halfway to object detector, with one medium impact each.
  for (double x = centred(1); x <= centred(3) + 10; x += 19) picker.scrollViewDidScroll(x, true);
  EXPECT_EQ(changed_, (std::vector<ScanMode>{ScanMode::translator, ScanMode::objectDetector}));
  EXPECT_EQ(haptics_, (std::vector<HapticEvent>{HapticEvent::impact(Impact::medium),
                                                HapticEvent::impact(Impact::medium)}));
  picker.scrollViewDidScroll(kFar, true);
  EXPECT_EQ(picker.selection(), ScanMode::coinDetector);

  // Scrolling the view programmatically changes nothing.
  picker.scrollViewDidScroll(centred(0), false);
  EXPECT_EQ(picker.selection(), ScanMode::coinDetector);

  // Ending a drag that will decelerate asks for no scroll yet; the end of deceleration, and a drag
  // ending without deceleration, each scroll back to the selected button's centre.
  picker.scrollViewDidEndDragging(true);
  EXPECT_TRUE(scrolls_.empty());
  picker.scrollViewDidEndDecelerating();
  picker.scrollViewDidEndDragging(false);
  EXPECT_EQ(scrolls_, (std::vector<double>{centred(6), centred(6)}));
}

TEST_F(ScanModePickerModelTest, TapOnAnotherButtonSelectsItAndPressOnTheCentredOneActs) {
  auto& picker = makePicker();
  // plantDetector is index 4, so the picker scrolls to centred(4).
  tap(ScanMode::plantDetector);
  EXPECT_EQ(scrolls_, std::vector<double>{centred(4)});
  EXPECT_EQ(changed_, std::vector<ScanMode>{ScanMode::plantDetector});
  EXPECT_TRUE(pressed_.empty());
  EXPECT_EQ(haptics_, std::vector<HapticEvent>{HapticEvent::impact(Impact::medium)})
      << "a normal button gives no selection feedback on touch down";
  EXPECT_EQ(picker.button(ScanMode::plantDetector).state, ScanModeState::selected);
  EXPECT_EQ(picker.button(ScanMode::homework).state, ScanModeState::normal);

  haptics_.clear();
  // Pressing the button that is already selected highlights it and plays the selection haptic at
  // once.
  picker.pressBegan(ScanMode::plantDetector);
  EXPECT_TRUE(picker.button(ScanMode::plantDetector).isHighlighted);
  EXPECT_EQ(haptics_, std::vector<HapticEvent>{HapticEvent::selection()})
      << "the feedback comes when the press begins";
  // (59, 0) is still inside the 60 x 60 button, so the press acts instead of selecting again.
  picker.pressEnded(ScanMode::plantDetector, {59, 0});
  EXPECT_FALSE(picker.button(ScanMode::plantDetector).isHighlighted);
  EXPECT_EQ(pressed_, std::vector<ScanMode>{ScanMode::plantDetector});
  EXPECT_EQ(changed_.size(), 1u);
  EXPECT_EQ(scrolls_.size(), 1u);
}

TEST_F(ScanModePickerModelTest, APressEndingOutsideOrCancelledByADragDoesNothing) {
  auto& picker = makePicker();
  struct Case {
    std::string name;
    ScanMode mode;
    Point end;
    bool dragInBetween;
  };
  // The button spans 0 up to but not including 60 on each axis: 61, -1 and 60 all fall outside. A
  // drag starting mid-press cancels it even when the press would end inside.
  const std::vector<Case> cases = {
      {"centred, ends outside", ScanMode::homework, {30, 61}, false},
      {"centred, ends left of it", ScanMode::homework, {-1, 30}, false},
      {"other, ends outside", ScanMode::translator, {60, 30}, false},
      {"centred, drag starts", ScanMode::homework, {30, 30}, true},
      {"other, drag starts", ScanMode::coinDetector, {30, 30}, true},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    picker.pressBegan(testCase.mode);
    if (testCase.dragInBetween) {
      picker.scrollViewWillBeginDragging();
      EXPECT_FALSE(picker.button(testCase.mode).isHighlighted);
    }
    picker.pressEnded(testCase.mode, testCase.end);
    EXPECT_FALSE(picker.button(testCase.mode).isHighlighted);
  }
  EXPECT_TRUE(pressed_.empty());
  EXPECT_TRUE(changed_.empty());
  EXPECT_TRUE(scrolls_.empty());
  EXPECT_EQ(picker.selection(), ScanMode::homework);
}

TEST_F(ScanModePickerModelTest, ActiveLookFollowsTheSceneAndEveryChangeClearsIt) {
  // Song search's selected ring is accent blue before anything is active.
  auto& picker = makePicker(ScanMode::songSearch);
  EXPECT_EQ(ring_, ScanModePaint::accentBlue);
  // Activation takes both calls: setting the flag, then updating the buttons.
  picker.setSelectionActive(true);
  picker.updateButtons(true);
  EXPECT_EQ(picker.button(ScanMode::songSearch).state, ScanModeState::active);
  EXPECT_EQ(picker.button(ScanMode::songSearch).look().circleColor, ScanModePaint::systemPink);
  EXPECT_EQ(ring_, ScanModePaint::systemPink);

  // Any selection change drops the active state, so the old button goes back to normal and the
  // ring to white.
  tap(ScanMode::homework);
  EXPECT_FALSE(picker.selectionActive());
  EXPECT_EQ(picker.button(ScanMode::songSearch).state, ScanModeState::normal);
  EXPECT_EQ(picker.button(ScanMode::homework).state, ScanModeState::selected);
  EXPECT_EQ(ring_, ScanModePaint::white);
}

TEST_F(ScanModePickerModelTest, WithVibrationOffNoFeedbackAtAll) {
  vibrationOn_ = false;
  auto& picker = makePicker();
  tap(ScanMode::translator);                     // a selection change
  tap(ScanMode::translator);                     // a press of the centred button
  // centred(5) lies in animal detector's range, so a user scroll alone changes the mode, with no
  // drag begun.
  picker.scrollViewDidScroll(centred(5), true);  // a drag across
  EXPECT_EQ(changed_, (std::vector<ScanMode>{ScanMode::translator, ScanMode::animalDetector}));
  EXPECT_EQ(pressed_, std::vector<ScanMode>{ScanMode::translator});
  EXPECT_TRUE(haptics_.empty());
}

}  // namespace
}  // namespace tz
