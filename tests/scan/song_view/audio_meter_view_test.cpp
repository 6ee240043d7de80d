/*
 * Tests AudioMeterView laid out inside a window: how many columns fit a width, the size and
 * position of each column's bar, bar heights derived from a level, the 0.2-second height
 * animation, and the spread of heights under the system random source. A fixed random source keeps
 * the expected heights exact.
 */
#include "scan/song_view/audio_meter_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "dispatch/main_queue.h"
#include "uikit/window.h"

namespace tz::testing {
namespace {

// Always the same scale and jitter, in the order the meter draws them.
AudioMeterRandom fixedRandom(double scale, double jitter) {
  // Draws whose lower bound is at least 1 get the scale, all others the jitter; the upper bound is
  // ignored.
  return [scale, jitter](double low, double) { return low >= 1 ? scale : jitter; };
}

class AudioMeterViewTest : public ::testing::Test {
 protected:
  // Adds the view to the window and lays it out, since the columns exist only after layout.
  std::shared_ptr<AudioMeterView> meter(Size size, AudioMeterRandom random = fixedRandom(1, 0)) {
    auto view = std::make_shared<AudioMeterView>(std::move(random));
    window_->addSubview(view);
    view->setFrame({0, 0, size.width, size.height});
    window_->layoutIfNeeded();
    return view;
  }
  static std::vector<double> barHeights(const AudioMeterView& view) {
    std::vector<double> heights;
    for (const auto& column : view.columns())
      heights.push_back(column->contentView()->frame().height());
    return heights;
  }

  MainQueueTestScope queue_;
  std::shared_ptr<UIWindow> window_ = std::make_shared<UIWindow>();
};

TEST_F(AudioMeterViewTest, ColumnsFillTheWidthAndEmptyBoundsShowNothing) {
  const std::pair<Size, std::size_t> cases[] = {
      {{250, 200}, 12}, {{19, 200}, 0}, {{20, 200}, 1}, {{39, 200}, 1}, {{100, 50}, 5}};
  for (const auto& [size, count] : cases) {
    auto view = meter(size);
    ASSERT_EQ(view->columns().size(), count) << size.width;
    ASSERT_EQ(view->stackView()->superview().get(), view.get());
    EXPECT_EQ(view->stackView()->frame(), view->bounds());
    for (std::size_t i = 0; i < count; ++i) {
      const Rect column = view->columns()[i]->frame();
      EXPECT_NEAR(column.width(), size.width / count, 1e-9);
      EXPECT_NEAR(column.minX(), i * size.width / count, 1e-9);
      EXPECT_EQ(column.height(), size.height);
      const Rect bar = view->columns()[i]->contentView()->frame();
      // Each bar is 5 points wide and centred in its column, whatever the column width.
      EXPECT_EQ(bar.width(), 5);
      EXPECT_NEAR(bar.midX(), column.width() / 2, 1e-9) << "centred in its column";
    }
    view->removeFromSuperview();
  }

  auto view = meter({250, 200});
  auto oldStack = view->stackView();
  // Shrinking to zero width detaches the previous stack and leaves the view with no subviews.
  view->setFrame({0, 0, 0, 200});
  window_->layoutIfNeeded();
  EXPECT_TRUE(view->columns().empty());
  EXPECT_EQ(oldStack->superview(), nullptr) << "the old row is taken away";
  EXPECT_TRUE(view->subviews().empty());
}

TEST_F(AudioMeterViewTest, BarsFollowTheLevelFromTheMiddleLine) {
  auto view = meter({250, 200}, fixedRandom(1.5, 0.025));
  // Without a level every bar has the minimum height of 5.
  for (double height : barHeights(*view)) EXPECT_EQ(height, 5) << "no level: minimum bars";

  view->level = AudioMeterLevel::make(1, 0.25f);
  view->updateColumns();
  const std::vector<double> heights = barHeights(*view);
  ASSERT_EQ(heights.size(), 12u);
  for (std::size_t i = 0; i < 12; ++i) {
    // Expected ratio is jitter plus scale times the square root of the average (0.5 for 0.25)
    // times the column weight, clamped to 0 to 1; the height is 5 plus 195 times that ratio, so a
    // full ratio fills the 200-point height.
    const double ratio = std::clamp(0.025 + 1.5 * 0.5 * audioMeterColumnWeight(i, 12), 0.0, 1.0);
    EXPECT_NEAR(heights[i], 5 + 195 * ratio, 1e-9) << i;
    // Bars grow out from the middle line, at half of the 200-point height.
    EXPECT_NEAR(view->columns()[i]->contentView()->frame().midY(), 100, 1e-9);
    EXPECT_NEAR(heights[i], heights[11 - i], 1e-9) << "symmetric";
  }
  // The centre column's weight makes its bar more than three times as tall as the edge bar.
  EXPECT_GT(heights[5], heights[0] * 3);

  view->level = AudioMeterLevel{};
  view->updateColumns();
  for (double height : barHeights(*view)) EXPECT_EQ(height, 5) << "silence again";
}

TEST_F(AudioMeterViewTest, BarsMoveOverAFifthOfASecond) {
  auto view = meter({250, 200});
  view->level = AudioMeterLevel::make(1, 1);
  view->updateColumns();
  const std::shared_ptr<UIView> bar = view->columns()[5]->contentView();
  const double target = bar->frame().height();
  ASSERT_GT(target, 150);
  // Halfway through the 0.2-second animation the shown height lies strictly between the minimum
  // and the target; by 0.25 seconds it has arrived.
  MainQueue::shared().advance(0.1);
  const double midway = bar->presentationFrame().height();
  EXPECT_GT(midway, 5);
  EXPECT_LT(midway, target);
  MainQueue::shared().advance(0.15);
  EXPECT_NEAR(bar->presentationFrame().height(), target, 1e-6);
}

TEST_F(AudioMeterViewTest, ALoudInputKeepsTheCentreHighAndTheEdgesLowWithTheSystemRandom) {
  auto view = meter({250, 200}, systemAudioMeterRandom());
  for (int round = 0; round < 50; ++round) {
    view->level = AudioMeterLevel::make(1, 1);
    view->updateColumns();
    const auto& columns = view->columns();
    // With the system random, loud input keeps the centre columns at a ratio of at least 0.93 and
    // the edges between 0.116 and 0.238, on every one of the 50 rounds.
    for (std::size_t centre : {5u, 6u}) EXPECT_GE(columns[centre]->heightRatio, 0.93);
    for (std::size_t edge : {0u, 11u}) {
      EXPECT_GE(columns[edge]->heightRatio, 0.116);
      EXPECT_LE(columns[edge]->heightRatio, 0.238);
    }
  }
}

}  // namespace
}  // namespace tz::testing
