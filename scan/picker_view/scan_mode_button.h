#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app/model/scan_mode.h"
#include "graphics/image.h"
#include "scan/picker/scan_mode_button_look.h"
#include "uikit/gesture_recognizer.h"
#include "uikit/image_view.h"
#include "uikit/view.h"

namespace tz {

// One round button of the mode strip: a circle with the mode's icon, scaled
// as a whole. It shows the look it is given and reports its press, which
// begins on touch-down (a long press of no duration) and may run alongside
// the strip's scrolling.
class ScanModeButton : public UIView {
 public:
  static std::shared_ptr<ScanModeButton> make(ScanMode mode);

  ScanMode mode() const { return mode_; }
  const std::shared_ptr<UIView>& contentView() const { return contentView_; }
  const std::shared_ptr<UIView>& circleView() const { return circleView_; }
  const std::shared_ptr<UIImageView>& iconView() const { return iconView_; }
  const std::shared_ptr<UILongPressGestureRecognizer>& pressRecognizer() const {
    return pressRecognizer_;
  }
  const ScanModeButtonLook& look() const { return look_; }

  // The press began; it ended at a point in the button's coordinates; it was
  // cancelled or failed.
  std::function<void()> onPressBegan;
  std::function<void(const Point& location)> onPressEnded;
  std::function<void()> onPressCancelled;

  // Shows `look`, over 0.15 s when animated.
  void apply(const ScanModeButtonLook& look, bool animated);

  Size intrinsicContentSize() const override { return {60, 60}; }
  void layoutSubviews() override;
  void traitCollectionDidChange(const std::optional<UITraitCollection>& previous) override;

  explicit ScanModeButton(ScanMode mode);

 private:
  void handlePress(UIGestureRecognizer& recognizer);
  class PressRecognizer;
  void applyLook();

  ScanMode mode_;
  std::shared_ptr<UIView> contentView_;
  std::shared_ptr<UIView> circleView_;
  std::shared_ptr<UIImageView> iconView_;
  std::shared_ptr<UILongPressGestureRecognizer> pressRecognizer_;
  // A cancelled press stays over until the finger lifts and comes down again.
  bool pressCancelled_ = false;
  std::shared_ptr<UIGestureRecognizerDelegate> pressDelegate_;
  ScanModeButtonLook look_;
};

// The picture of a mode icon, drawn white so it can be tinted.
std::optional<Image> scanModeIconImage(const ScanModeIcon& icon);

}  // namespace tz
