#pragma once

#include "uikit/view.h"

namespace tz {

// Draws a spinner's eight spokes around the canvas origin, reaching `radius`
// out: the leading one in `tint`, each one behind it fainter.
void drawSpinnerSpokes(Canvas& canvas, double radius, const Color& tint);

// A spinning wheel; hidden while stopped unless hidesWhenStopped is off.
class UIActivityIndicatorView : public UIView {
 public:
  enum class Style { medium, large };

  explicit UIActivityIndicatorView(Style style = Style::medium);

  Style style() const { return style_; }
  void setStyle(Style style);
  std::optional<Color> color;
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool hides);
  bool isAnimating() const { return animating_; }
  void startAnimating();
  void stopAnimating();
  // The wheel's angle, one turn per second on the main queue's clock.
  double rotationAngle() const;

  Size intrinsicContentSize() const override;
  void draw(Canvas& canvas, const Rect& rect) override;
  bool drawsContinuously() const override { return animating_ && !isHidden(); }

 private:
  Style style_;
  bool hidesWhenStopped_ = true;
  bool animating_ = false;
  double startTime_ = 0;
};

}  // namespace tz
