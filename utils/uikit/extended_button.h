#pragma once

#include "graphics/color.h"
#include "graphics/geometry.h"
#include "uikit/button.h"

namespace tz {

// A button whose touch area reaches beyond its bounds (15 points on every
// side by default), which dims while highlighted and keeps its layer's
// shadow colour in step with `shadowColor` under the current appearance.
// It takes no part in simultaneous touches of other views.
class ExtendedButton : public UIButton {
 public:
  explicit ExtendedButton(UIButtonType type = UIButtonType::custom,
                          const Rect& frame = Rect::zero());

  // Applied to the bounds for hit testing; negative values enlarge the area.
  EdgeInsets tapAreaInsets = EdgeInsets::all(-15);
  // The alpha while highlighted.
  double hightlightAlpha = 0.75;

  const Color& shadowColor() const { return shadowColor_; }
  void setShadowColor(const Color& color);

  void setHighlighted(bool highlighted) override;
  bool pointInside(const Point& point, const UIEvent* event = nullptr) override;
  void traitCollectionDidChange(const std::optional<UITraitCollection>& previous) override;

 private:
  Color shadowColor_ = Color::clear();
};

}  // namespace tz
