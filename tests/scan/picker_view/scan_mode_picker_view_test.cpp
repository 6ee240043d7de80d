/*
 * Checks the real picker view in a window: its drawing, touches, drags and wheel scrolling, with
 * the model's callbacks and haptics recorded. The fixture places the picker 390 x 100 at y 700
 * over a dark backdrop, so its middle is at (195, 750), and finds the centred mode by converting
 * each button's centre to window coordinates. After touches, rest advances the main queue's clock
 * and settles so animated scrolls finish before anything is read.
 */
#include "scan/picker_view/scan_mode_picker_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../scene/scan_screen_fixture.h"
#include "app/resources/asset_symbols.h"
#include "scan/picker_view/scan_mode_button.h"
#include "scan/style/scan_colors.h"
#include "uikit/touch_driver.h"

namespace tz::testing {
namespace {

// A dark backdrop, so white circles and the ring stand out and dimmed circles can be told from it.
const Color kBackdrop = Color::fromRGB(0x202830);

// The picker across the bottom of a window, 390 x 100 at y 700, over a dark
// backdrop.
class ScanModePickerViewTest : public ScanScreenTest {
 protected:
  void SetUp() override {
    ScanScreenTest::SetUp();
    ScanModePickerModel::Services services{
        [this] { return vibration_; },
        [this](const HapticEvent& event) { played_.push_back(event); }};
    picker_ = ScanModePickerView::make(
        ScanMode::homework, [this](ScanMode mode) { pressed_.push_back(mode); },
        [this](ScanMode mode) { changed_.push_back(mode); }, services);
    picker_->setFrame(Rect(0, 700, 390, 100));
    auto root = std::make_shared<UIViewController>();
    root->view()->setBackgroundColor(kBackdrop);
    root->view()->addSubview(picker_);
    show(root);
  }
  void TearDown() override {
    picker_.reset();
    ScanScreenTest::TearDown();
  }

  // Lets animations and scrolling come to rest.
  void rest() {
    // Two seconds on the main queue's clock lets animated scrolls and look changes run to their
    // end before settling.
    MainQueue::shared().advance(2);
    settle();
  }
  Point centerOf(ScanMode mode) {
    const auto& button = picker_->buttons().at(mode);
    // Button centres are converted to window coordinates, where the ring's centre is at x 195.
    return button->convertPointTo(button->bounds().center(), window_.get());
  }
  // The mode whose button lies under the ring.
  ScanMode centred() {
    for (const auto& [mode, button] : picker_->buttons()) {
      // A button counts as centred within one point of x 195; if none is, the model's selection is
      // returned instead.
      if (std::abs(centerOf(mode).x - 195) < 1) return mode;
    }
    return picker_->selection();
  }
  static bool isImpact(const HapticEvent& event) {
    return event == HapticEvent::impact(UIImpactFeedbackGenerator::Style::medium);
  }

  bool vibration_ = true;
  std::vector<HapticEvent> played_;
  std::vector<ScanMode> pressed_;
  std::vector<ScanMode> changed_;
  std::shared_ptr<ScanModePickerView> picker_;
};

TEST_F(ScanModePickerViewTest, StartsWithTheSelectionUnderTheRing) {
  EXPECT_EQ(centred(), ScanMode::homework);
  const Rect ring = picker_->selectionView()->frame();
  // The ring's frame is in the picker's coordinates: 50 is half its 100-point height.
  EXPECT_EQ(ring.center(), (Point{195, 50}));
  EXPECT_EQ(ring.size, (Size{72, 72}));
  const auto& selected = picker_->buttons().at(ScanMode::homework);
  EXPECT_EQ(selected->look().contentScale, 1);
  EXPECT_EQ(selected->circleView()->backgroundColor(), Color::white());
  for (const auto& [mode, button] : picker_->buttons()) {
    if (mode == ScanMode::homework) continue;
    EXPECT_DOUBLE_EQ(button->look().contentScale, 0.8) << rawValue(mode);
    EXPECT_DOUBLE_EQ(button->circleView()->alpha(), 0.8) << rawValue(mode);
  }
  const Image image = snapshot("scan_picker_light.png");
  // Samples sit around the picker's middle (195, 750): 25 above it is inside the white circle,
  // 34.5 to the right lies on the 72-point ring's edge, and 32 falls between circle and ring.
  EXPECT_TRUE(colorNear(colorAt(image, 195, 750 - 25), Color::white(), 0.02)) << "white circle";
  EXPECT_TRUE(colorNear(colorAt(image, 195 + 34.5, 750), Color::white(), 0.05)) << "the ring";
  EXPECT_TRUE(colorNear(colorAt(image, 195 + 32, 750), kBackdrop, 0.05)) << "between them";
  const Point song = centerOf(ScanMode::songSearch);
  // Twenty points above song search's centre its circle, at alpha 0.8, is neither white nor the
  // backdrop.
  EXPECT_FALSE(colorNear(colorAt(image, song.x, song.y - 20), Color::white(), 0.05))
      << "a normal circle is dimmed";
  EXPECT_FALSE(colorNear(colorAt(image, song.x, song.y - 20), kBackdrop, 0.05)) << "but drawn";
}

TEST_F(ScanModePickerViewTest, TappingAnotherButtonScrollsToItAndChangesTheMode) {
  TouchDriver touches(window_);
  touches.tap(centerOf(ScanMode::translator));
  rest();
  EXPECT_EQ(changed_, std::vector<ScanMode>{ScanMode::translator});
  EXPECT_TRUE(pressed_.empty());
  EXPECT_EQ(centred(), ScanMode::translator);
  // A normal button plays no selection haptic on touch down, only the impact for the change.
  ASSERT_EQ(played_.size(), 1u) << "one impact, no selection haptic on a normal button";
  EXPECT_TRUE(isImpact(played_[0]));
}

TEST_F(ScanModePickerViewTest, PressingTheCentredButtonReportsAPressWithTheHapticOnTouchDown) {
  // The touch is held so the haptic and the shrink can be checked before it lifts.
  auto touch = window_->touchDown(centerOf(ScanMode::homework), 0);
  settle();
  ASSERT_EQ(played_.size(), 1u) << "on touch down";
  EXPECT_EQ(played_[0], HapticEvent::selection());
  EXPECT_TRUE(picker_->buttons().at(ScanMode::homework)->look().contentScale < 1) << "shrinks";
  window_->touchUp(touch, centerOf(ScanMode::homework), 0.1);
  rest();
  EXPECT_EQ(pressed_, std::vector<ScanMode>{ScanMode::homework});
  EXPECT_TRUE(changed_.empty());
}

TEST_F(ScanModePickerViewTest, ATouchThatEndsOutsideTheButtonDoesNothing) {
  const Point start = centerOf(ScanMode::homework);
  auto touch = window_->touchDown(start, 0);
  // 80 points up leaves the 60-point button, so lifting there neither presses nor selects, and the
  // button returns to full size.
  window_->touchMove(touch, {start.x, start.y - 80}, 0.1);
  window_->touchUp(touch, {start.x, start.y - 80}, 0.2);
  rest();
  EXPECT_TRUE(pressed_.empty());
  EXPECT_TRUE(changed_.empty());
  EXPECT_EQ(picker_->buttons().at(ScanMode::homework)->look().contentScale, 1);
}

TEST_F(ScanModePickerViewTest, DraggingTheStripCancelsThePressAndChoosesModeByMode) {
  const Point start = centerOf(ScanMode::homework);
  auto touch = window_->touchDown(start, 0);
  settle();
  ASSERT_TRUE(picker_->buttons().at(ScanMode::homework)->look().contentScale < 0.95) << "pressed";
  double time = 0;
  // Ten moves of 16 points take the touch 160 points left, past two 76-point pitches.
  for (int step = 1; step <= 10; ++step) {
    time += 0.05;
    window_->touchMove(touch, {start.x - 16 * step, start.y}, time);
    settle();
  }
  EXPECT_FALSE(picker_->model().button(ScanMode::homework).isHighlighted)
      << "the press was cancelled";
  // The clock advances half a second while the touch rests before it lifts at the same place.
  MainQueue::shared().advance(0.5);
  window_->touchUp(touch, {start.x - 160, start.y}, time + 0.5);
  rest();
  EXPECT_TRUE(pressed_.empty()) << "no tap after a cancelled press";
  EXPECT_EQ(changed_, (std::vector<ScanMode>{ScanMode::translator, ScanMode::objectDetector}))
      << "160 points is two buttons";
  EXPECT_EQ(centred(), ScanMode::objectDetector) << "comes to rest on a button";
  // The selection haptic had already played on touch down, before the drag cancelled the press.
  ASSERT_EQ(played_.size(), 3u) << "the press's haptic, then one impact per change";
  EXPECT_EQ(played_[0], HapticEvent::selection());
  EXPECT_TRUE(isImpact(played_[1]) && isImpact(played_[2]));
}

TEST_F(ScanModePickerViewTest, FarDragsStopAtTheFirstAndTheLastMode) {
  TouchDriver touches(window_);
  struct Case {
    double toX;
    ScanMode expected;
  };
  // Far drags either way clamp: left past every button ends on the last mode, right past them all
  // on the first. The second case starts where the first left off.
  for (const Case& c : {Case{-2000, ScanMode::coinDetector}, Case{2400, ScanMode::songSearch}}) {
    touches.dragAndHold({195, 750}, {c.toX, 750}, 20, 1);
    rest();
    EXPECT_EQ(picker_->selection(), c.expected) << c.toX;
    EXPECT_EQ(centred(), c.expected) << c.toX;
  }
}

TEST_F(ScanModePickerViewTest, TheWheelScrollsTheStrip) {
  ScrollWheelEvent wheel;
  wheel.location = {195, 750};
  // Two pitches of precise wheel scroll move the selection two buttons, from homework to object
  // detector.
  wheel.dy = 2 * ScanModePickerModel::kPitch;
  wheel.precise = true;
  ASSERT_TRUE(window_->sendScrollWheel(wheel));
  rest();
  EXPECT_EQ(picker_->selection(), ScanMode::objectDetector);
  EXPECT_EQ(centred(), ScanMode::objectDetector);
}

TEST_F(ScanModePickerViewTest, AnActiveSongSearchTurnsTheButtonAndTheRingPink) {
  TouchDriver touches(window_);
  touches.tap(centerOf(ScanMode::songSearch));
  rest();
  // Colours are resolved for the light style to compare with the drawn ones.
  const Color accent = AssetSymbols::accentBlue().color().resolved(UserInterfaceStyle::light);
  const Color pink = systemPinkColor().resolved(UserInterfaceStyle::light);
  const auto& song = picker_->buttons().at(ScanMode::songSearch);
  EXPECT_EQ(song->circleView()->backgroundColor(), accent);
  EXPECT_EQ(picker_->selectionView()->contentView()->layer().borderColor, accent);
  picker_->setSelectionActive(true);
  picker_->updateButtons(true);
  rest();
  EXPECT_EQ(song->circleView()->backgroundColor(), pink);
  EXPECT_EQ(picker_->selectionView()->contentView()->layer().borderColor, pink);
  // Active song search also shows the stop icon.
  EXPECT_EQ(song->look().icon, scanModeStopIcon());
}

// A symbol icon is drawn at its weight: the black bird and the heavy stop
// square cover clearly more than the same symbols at the regular weight.
TEST(ScanModeIconImageTest, SymbolsAreDrawnAtTheirWeight) {
  // Sums the alpha of every pixel, reading each fourth byte from offset 3, as a measure of how
  // much the icon covers.
  auto ink = [](const ScanModeIcon& icon) {
    const std::optional<Image> image = scanModeIconImage(icon);
    double sum = 0;
    for (std::size_t i = 3; i < image->bitmap()->bytes.size(); i += 4) {
      sum += image->bitmap()->bytes[i] / 255.0;
    }
    return sum;
  };
  for (ScanModeIcon icon : {tz::icon(ScanMode::animalDetector), scanModeStopIcon()}) {
    SCOPED_TRACE(icon.name);
    ASSERT_EQ(icon.source, ScanModeIcon::Source::symbol);
    // Only weights above semibold are tested, so dropping to regular should clearly thin the
    // glyph.
    ASSERT_GT(icon.weight, FontWeight::semibold);
    const double weighted = ink(icon);
    icon.weight = FontWeight::regular;
    // The weighted icon must cover more than 10% beyond the regular weight.
    EXPECT_GT(weighted, ink(icon) * 1.1);
  }
}

TEST_F(ScanModePickerViewTest, WithVibrationOffNothingIsPlayed) {
  vibration_ = false;
  TouchDriver touches(window_);
  // The first tap presses the centred homework button and the second selects translator; with
  // vibration off neither plays anything.
  touches.tap(centerOf(ScanMode::homework));
  touches.tap(centerOf(ScanMode::translator));
  rest();
  EXPECT_EQ(pressed_.size(), 1u);
  EXPECT_EQ(changed_.size(), 1u);
  EXPECT_TRUE(played_.empty());
}

}  // namespace
}  // namespace tz::testing
