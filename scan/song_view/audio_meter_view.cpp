/*
 * Draws a bar meter out of plain views placed by frame. AudioMeterView keeps a row view of
 * equal-width AudioMeterColumnView children. It rebuilds that row only when layout finds a size
 * different from the one it last built for. Each column owns a rounded bar view and re-centres it
 * from its heightRatio. updateColumns writes new ratios from level and animates every bar, while
 * plain layout passes place the bars at once.
 */
#include "scan/song_view/audio_meter_view.h"

#include <cfloat>

#include "uikit/label.h"

namespace tz {

AudioMeterColumnView::AudioMeterColumnView(double thickness)
    : thickness_(thickness), contentView_(std::make_shared<UIView>()) {
  contentView_->setBackgroundColor(labelColor());
  contentView_->layer().cornerRadius = thickness / 2;
}

std::shared_ptr<AudioMeterColumnView> AudioMeterColumnView::make(double thickness) {
  auto column = std::make_shared<AudioMeterColumnView>(thickness);
  column->addSubview(column->contentView_);
  // Placed without animation, so a new column shows its bar at the ratio-zero height before any
  // update reaches it.
  column->layoutBar(0);
  return column;
}

void AudioMeterColumnView::layoutBar(double duration) {
  auto place = [this] {
    const Rect area = bounds();
    const double height = audioMeterBarHeight(area.height(), heightRatio, {thickness_, 0});
    contentView_->setFrame(
        {area.midX() - thickness_ / 2, area.midY() - height / 2, thickness_, height});
  };
  // Layout passes pass a duration of zero, which skips the animation block, so a resize never
  // animates the bars.
  if (duration > DBL_EPSILON) {
    UIView::animate(duration, 0, UIViewAnimationOptions{}, place);
  } else {
    place();
  }
}

void AudioMeterColumnView::layoutSubviews() {
  UIView::layoutSubviews();
  layoutBar(0);
}

AudioMeterView::AudioMeterView(AudioMeterRandom random)
    : random_(std::move(random)), stackView_(std::make_shared<UIView>()) {
  rebuildColumns();
}

void AudioMeterView::layoutSubviews() {
  UIView::layoutSubviews();
  if (builtSize_ != bounds().size) rebuildColumns();
}

void AudioMeterView::rebuildColumns() {
  stackView_->removeFromSuperview();
  columns_.clear();
  const Rect area = bounds();
  builtSize_ = area.size;
  // builtSize_ is recorded even for empty bounds, so a later pass at the same empty size does not
  // rebuild again.
  if (area.isEmpty()) return;

  const std::size_t count = audioMeterColumnCount(area.width(), layout);
  stackView_ = std::make_shared<UIView>();
  stackView_->setFrame(area);
  // For example, a row 250 points wide with 10 columns gives each column 25 points, at x 0, 25,
  // ..., 225, all at the full row height.
  const double width = count > 0 ? area.width() / static_cast<double>(count) : 0;
  for (std::size_t i = 0; i < count; ++i) {
    auto column = AudioMeterColumnView::make(layout.thickness);
    column->setFrame({width * static_cast<double>(i), 0, width, area.height()});
    column->layoutBar(0);
    stackView_->addSubview(column);
    columns_.push_back(std::move(column));
  }
  addSubview(stackView_);
  updateColumns();
}

void AudioMeterView::updateColumns() {
  for (std::size_t i = 0; i < columns_.size(); ++i) updateColumn(i, *columns_[i]);
}

void AudioMeterView::updateColumn(std::size_t index, AudioMeterColumnView& column) {
  column.heightRatio = audioMeterColumnRatio(index, columns_.size(), level.average, random_);
  column.layoutBar(kBarAnimationDuration);
}

}  // namespace tz
