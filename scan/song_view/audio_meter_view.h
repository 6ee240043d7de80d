#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "scan/song/audio_meter_columns.h"
#include "scan/song/audio_meter_level.h"
#include "uikit/view.h"

namespace tz {

// One bar of the meter: a rounded bar in the label colour, `thickness` wide,
// centred in the column and growing up and down with `heightRatio`.
class AudioMeterColumnView : public UIView {
 public:
  // A column with its bar added and laid out.
  static std::shared_ptr<AudioMeterColumnView> make(double thickness);
  explicit AudioMeterColumnView(double thickness);

  double thickness() const { return thickness_; }
  // 0...1 of the column's height above the thickness.
  double heightRatio = 0;
  const std::shared_ptr<UIView>& contentView() const { return contentView_; }

  // Places the bar for the current ratio, inside a view animation of
  // `duration` when it is longer than the double epsilon, else at once.
  void layoutBar(double duration);
  void layoutSubviews() override;

 private:
  double thickness_;
  std::shared_ptr<UIView> contentView_;
};

// The listening meter: a row of columns, as many as fit in its width, whose
// bars follow `level` with a little randomness, tallest in the middle. The
// columns are made anew by a layout pass that finds the meter at a new size.
// (Layout passes here also run whenever the window's constraint engine moves,
// which happens many times a second; rebuilding on each would keep pulling
// the bars back to their minimum.) The row and its columns are placed by
// frame, so building them never moves the engine.
class AudioMeterView : public UIView {
 public:
  explicit AudioMeterView(AudioMeterRandom random = systemAudioMeterRandom());

  const AudioMeterLayout layout{};
  AudioMeterLevel level;

  // The row of columns, filling the meter, each column an equal share of its
  // width; not in the meter while the bounds are empty.
  const std::shared_ptr<UIView>& stackView() const { return stackView_; }
  const std::vector<std::shared_ptr<AudioMeterColumnView>>& columns() const { return columns_; }

  // Drops the row and, unless the bounds are empty, makes one column per
  // thickness plus spacing of width, then updates them.
  void rebuildColumns();
  // Every column's ratio again from `level`, each bar moving over 0.2 s.
  void updateColumns();
  void updateColumn(std::size_t index, AudioMeterColumnView& column);

  void layoutSubviews() override;

  static constexpr double kBarAnimationDuration = 0.2;

 private:
  AudioMeterRandom random_;
  std::shared_ptr<UIView> stackView_;
  std::optional<Size> builtSize_;
  std::vector<std::shared_ptr<AudioMeterColumnView>> columns_;
};

}  // namespace tz
