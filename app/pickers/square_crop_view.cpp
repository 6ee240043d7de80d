/*
 * Implements the crop view. setPhoto keeps the original photo for cropping and an upright copy for
 * drawing, and resets the crop. draw paints the upright copy at the crop's frame for the current
 * square, dims the four bands around the square and strokes its border. One touch at a time drags
 * the photo through SquareCrop::move, and the scroll wheel zooms about the pointer through zoomBy.
 * Each change asks for a redraw.
 */
#include "app/pickers/square_crop_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "graphics/canvas.h"
#include "uikit/touch.h"

namespace tz {
namespace {

// Alpha of the black veil laid over everything outside the square.
constexpr double kDim = 0.55;
constexpr double kBorderWidth = 1;

}  // namespace

SquareCropView::SquareCropView() {
  setBackgroundColor(Color::black());
  setClipsToBounds(true);
  accessibilityIdentifier = "camera.crop";
}

void SquareCropView::setPhoto(std::optional<Image> photo) {
  photo_ = std::move(photo);
  // Turned upright once, not at every redraw while the photo moves.
  shownPhoto_ = photo_ && photo_->orientation() != ImageOrientation::up
                    ? std::optional<Image>(photo_->normalized())
                    : photo_;
  // A new photo starts from a fresh crop, and any drag in progress is dropped so its old location
  // cannot move the new crop.
  crop_ = photo_ ? SquareCrop(photo_->size()) : SquareCrop();
  dragging_.reset();
  setNeedsDisplay();
}

std::optional<Image> SquareCropView::croppedPhoto() const {
  if (!photo_) return std::nullopt;
  // Crops the original, not the upright copy, since croppedToSquare keeps the photo's orientation.
  return croppedToSquare(*photo_, crop_);
}

void SquareCropView::setSquareInsets(const EdgeInsets& insets) {
  squareInsets_ = insets;
  setNeedsDisplay();
}

Rect SquareCropView::square() const {
  const Rect area = bounds().insetBy(squareInsets_);
  // The max guards against insets larger than the bounds, which would otherwise give a negative
  // side.
  const double side = std::max(0.0, std::min(area.width(), area.height()));
  return Rect(area.midX() - side / 2, area.midY() - side / 2, side, side);
}

void SquareCropView::draw(Canvas& canvas, const Rect& rect) {
  (void)rect;
  if (!shownPhoto_) return;
  const Rect bounds = this->bounds();
  const Rect window = square();
  canvas.save();
  canvas.clipToRect(bounds);
  canvas.drawImage(*shownPhoto_, crop_.photoFrame(window));
  // Dim all but the square, in four bands around it.
  const Color dim = Color::black().withAlphaComponent(kDim);
  canvas.fillRect(Rect(bounds.minX(), bounds.minY(), bounds.width(), window.minY() - bounds.minY()),
                  dim);
  canvas.fillRect(Rect(bounds.minX(), window.maxY(), bounds.width(), bounds.maxY() - window.maxY()),
                  dim);
  canvas.fillRect(
      Rect(bounds.minX(), window.minY(), window.minX() - bounds.minX(), window.height()), dim);
  canvas.fillRect(
      Rect(window.maxX(), window.minY(), bounds.maxX() - window.maxX(), window.height()), dim);
  // Inset by half the width so the whole stroke falls inside the square's edge.
  canvas.strokePath(Path::rect(window.insetBy(kBorderWidth / 2, kBorderWidth / 2)),
                    Color::white(1, 0.8), StrokeStyle{kBorderWidth});
  canvas.restore();
}

void SquareCropView::touchesBegan(const UITouchSet& touches, const UIEvent& event) {
  (void)event;
  // Only one touch drags at a time; a tracked touch that has expired counts as no drag, so a new
  // touch can take over.
  if (touches.empty() || !dragging_.expired()) return;
  dragging_ = touches.front();
  lastLocation_ = touches.front()->locationIn(this);
}

void SquareCropView::touchesMoved(const UITouchSet& touches, const UIEvent& event) {
  (void)event;
  const auto dragging = dragging_.lock();
  for (const auto& touch : touches) {
    if (touch != dragging) continue;
    const Point location = touch->locationIn(this);
    // The delta is measured from the previous move, not the start, because move applies it
    // incrementally.
    const Point delta{location.x - lastLocation_.x, location.y - lastLocation_.y};
    lastLocation_ = location;
    // Without a photo, or with no motion, the location is still recorded but the crop and the
    // drawing stay as they are.
    if (!photo_ || (delta.x == 0 && delta.y == 0)) return;
    crop_.move(delta, square());
    setNeedsDisplay();
  }
}

void SquareCropView::touchesEnded(const UITouchSet& touches, const UIEvent& event) {
  // Ending and cancelling both only release the tracked touch.
  touchesCancelled(touches, event);
}

void SquareCropView::touchesCancelled(const UITouchSet& touches, const UIEvent& event) {
  (void)event;
  const auto dragging = dragging_.lock();
  for (const auto& touch : touches) {
    if (touch == dragging) dragging_.reset();
  }
}

bool SquareCropView::scrollWheel(const ScrollWheelEvent& event) {
  if (!photo_ || event.dy == 0 || !std::isfinite(event.dy)) return false;
  // Wheel away from the user (content down, negative dy) magnifies.
  const double factor = std::exp2(-event.dy / kWheelPointsPerDoubling);
  // The event location is converted from the window's coordinates into this view's, where the
  // square lives.
  crop_.zoomBy(factor, convertPointFrom(event.location, nullptr), square());
  setNeedsDisplay();
  return true;
}

}  // namespace tz
