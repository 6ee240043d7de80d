#pragma once

#include <optional>

#include "graphics/image.h"
#include "uikit/view.h"

namespace tz {

// Shows an image (tinted with the tint colour when it is a template). Its
// intrinsic size is the image's size in points; none without an image.
class UIImageView : public UIView {
 public:
  explicit UIImageView(const Rect& frame = Rect::zero());
  explicit UIImageView(std::optional<Image> image);

  const std::optional<Image>& image() const { return image_; }
  void setImage(std::optional<Image> image);
  const std::optional<Image>& highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(std::optional<Image> image);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);
  // The image drawn now (the highlighted one while highlighted, if any).
  const std::optional<Image>& displayedImage() const;
  // Drawn as a mask in the tint colour.
  bool rendersAsTemplate = false;

  Size intrinsicContentSize() const override;
  void draw(Canvas& canvas, const Rect& rect) override;
  Size sizeThatFits(const Size& size) const override;

 private:
  std::optional<Image> image_;
  std::optional<Image> highlightedImage_;
  bool highlighted_ = false;
};

}  // namespace tz
