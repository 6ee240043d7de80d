#pragma once

#include <memory>
#include <optional>

#include "uikit/view.h"

namespace tz {

// A blur of what lies behind a view; a plain blur has no style.
struct UIBlurEffect {
  enum class Style {
    extraLight,
    light,
    dark,
    regular,
    prominent,
    systemUltraThinMaterial,
    systemThinMaterial,
    systemMaterial,
    systemThickMaterial,
    systemChromeMaterial,
  };
  std::optional<Style> style;

  // The blur radius in points a renderer uses at full strength.
  double radius() const;
  friend bool operator==(const UIBlurEffect&, const UIBlurEffect&) = default;
};

// Shows its effect over the content behind it; subviews go into contentView.
// Setting the effect inside an animation animates its strength, so an
// animator frozen part-way leaves a partial blur.
// The colour laid over the blurred backdrop of a blur style.
Color blurTint(const UIBlurEffect& effect, UserInterfaceStyle style);

class UIVisualEffectView : public UIView {
 public:
  explicit UIVisualEffectView(std::optional<UIBlurEffect> effect = std::nullopt);

  const std::optional<UIBlurEffect>& effect() const { return effect_; }
  void setEffect(std::optional<UIBlurEffect> effect);
  // How strongly the effect shows: 0 (none) to 1 (full), mid-animation too.
  double effectStrength() const;
  const std::shared_ptr<UIView>& contentView() const { return contentView_; }

  void layoutSubviews() override;
  // What lies beneath, blurred, under a tint of the style.
  void draw(Canvas& canvas, const Rect& rect) override;
  // Only while the effect shows: at zero strength nothing beneath is read.
  bool drawsBackdrop() const override;

 private:
  void setStrength(double strength);
  std::optional<UIBlurEffect> effect_;
  double strength_ = 0;
  std::shared_ptr<UIView> contentView_;
};

}  // namespace tz
