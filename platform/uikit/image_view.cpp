/*
 * Displays an optional image and an optional highlighted one, with displayedImage choosing between
 * them. Intrinsic size, sizeThatFits and drawing all go through displayedImage. The setters
 * invalidate the intrinsic size only when the shown image can change. Both constructors turn off
 * user interaction.
 */
#include "uikit/image_view.h"

#include "graphics/canvas.h"
#include "uikit/view_drawing.h"

namespace tz {

UIImageView::UIImageView(const Rect& frame) : UIView(frame) { setUserInteractionEnabled(false); }

UIImageView::UIImageView(std::optional<Image> image) : UIView(Rect::zero()) {
  setUserInteractionEnabled(false);
  // The frame takes the image's size at the origin. Without an image it stays zero.
  if (image) setFrame({0, 0, image->size().width, image->size().height});
  image_ = std::move(image);
}

void UIImageView::setImage(std::optional<Image> image) {
  image_ = std::move(image);
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

void UIImageView::setHighlightedImage(std::optional<Image> image) {
  highlightedImage_ = std::move(image);
  // The highlighted image affects sizing only while the view is highlighted.
  if (highlighted_) invalidateIntrinsicContentSize();
}

void UIImageView::setHighlighted(bool highlighted) {
  if (highlighted == highlighted_) return;
  highlighted_ = highlighted;
  // With no highlighted image, the shown image stays the same, so the size is kept.
  if (highlightedImage_) invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

const std::optional<Image>& UIImageView::displayedImage() const {
  return highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
}

Size UIImageView::intrinsicContentSize() const {
  const auto& shown = displayedImage();
  if (!shown) return {noIntrinsicMetric, noIntrinsicMetric};
  return shown->size();
}

Size UIImageView::sizeThatFits(const Size& size) const {
  const auto& shown = displayedImage();
  // Without an image, the proposed size is returned unchanged.
  return shown ? shown->size() : size;
}

void UIImageView::draw(Canvas& canvas, const Rect& rect) {
  (void)rect;
  const auto& image = displayedImage();
  if (!image) return;
  ImageDrawOptions options;
  // A template image is tinted with the tint colour resolved for the current interface style.
  if (rendersAsTemplate) options.tint = tintColor().resolved(traitCollection().userInterfaceStyle);
  // contentMode places the image's size within presentationBounds.
  canvas.drawImage(*image, contentRect(contentMode, presentationBounds(), image->size()), options);
}

}  // namespace tz
