#pragma once

#include <memory>
#include <optional>

#include "app/pickers/square_crop.h"
#include "graphics/image.h"
#include "uikit/view.h"

namespace tz {

// Shows a photo under a square window for the user to move (drag) and zoom
// (wheel or touchpad, about the pointer). The square is as large as fits
// inside the bounds less `squareInsets`, centred there; the photo beyond it
// is dimmed.
class SquareCropView : public UIView {
 public:
  // Wheel points that double or halve the zoom.
  static constexpr double kWheelPointsPerDoubling = 144;

  SquareCropView();

  const std::optional<Image>& photo() const { return photo_; }
  // Shows a photo with its crop at zoom 1, centred; none clears the view.
  void setPhoto(std::optional<Image> photo);
  const SquareCrop& crop() const { return crop_; }
  // The photo inside the square as now shown; none without a photo.
  std::optional<Image> croppedPhoto() const;

  const EdgeInsets& squareInsets() const { return squareInsets_; }
  void setSquareInsets(const EdgeInsets& insets);
  // The square in the view's coordinates.
  Rect square() const;

  void draw(Canvas& canvas, const Rect& rect) override;
  void touchesBegan(const UITouchSet& touches, const UIEvent& event) override;
  void touchesMoved(const UITouchSet& touches, const UIEvent& event) override;
  void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;
  void touchesCancelled(const UITouchSet& touches, const UIEvent& event) override;
  bool scrollWheel(const ScrollWheelEvent& event) override;

 private:
  std::optional<Image> photo_;
  std::optional<Image> shownPhoto_;
  SquareCrop crop_;
  EdgeInsets squareInsets_;
  std::weak_ptr<UITouch> dragging_;
  Point lastLocation_;
};

}  // namespace tz
