/*
 * Builds the icon-and-title toast. A bold system symbol is rendered once for the "copied" toast
 * and tinted blue as a template. The two subviews are created up front, then attached and framed
 * on each layout pass, above the base toast's background.
 */
#include "app/kit/symbol_toast_view.h"

#include "app/resources/asset_symbols.h"
#include "app/resources/generated_strings.h"
#include "app/resources/icon_rendering.h"
#include "app/resources/image_assets.h"
#include "app/resources/symbol_weight.h"
#include "uikit/screen.h"

namespace tz {

namespace {

constexpr double kSymbolPointSize = 22;

// The system symbol drawn bold at its point size, as a template for the tint.
Image copySymbol() {
  const auto icon = symbolImage("doc.on.doc");
  // If the symbol is missing, an empty image is used, so the toast shows only its title.
  if (!icon) return Image();
  return renderIcon(symbolAtWeight(*icon, FontWeight::bold),
                    Size{kSymbolPointSize, kSymbolPointSize}, UIScreen::main().scale(),
                    IconPalette(Color::black()));
}

}  // namespace

SymbolToastView::SymbolToastView(const Image& image, const std::string& title)
    : ToastView(Rect::zero()),
      iconView_(std::make_shared<UIImageView>(image)),
      titleLabel_(std::make_shared<UILabel>()) {
  iconView_->contentMode = UIViewContentMode::center;
  iconView_->rendersAsTemplate = true;
  iconView_->setTintColor(AssetSymbols::accentBlue().color());
  titleLabel_->setTextColor(labelColor());
  titleLabel_->setFont(Font::systemFont(16, FontWeight::heavy));
  titleLabel_->baselineAdjustment = UIBaselineAdjustment::alignCenters;
  titleLabel_->adjustsFontSizeToFitWidth = true;
  titleLabel_->textAlignment = TextAlignment::center;
  titleLabel_->setText(title);
}

void SymbolToastView::layoutSubviews() {
  ToastView::layoutSubviews();
  // Subviews are added on the first pass only. The base pass runs first and inserts its background
  // at index 0, so these two sit above it.
  if (iconView_->superview().get() != this) addSubview(iconView_);
  if (titleLabel_->superview().get() != this) addSubview(titleLabel_);
  const Rect box = bounds();
  // In the intrinsic 160 by 50 toast, the icon sits at (15, 7.5) and is 35 points square, and the
  // label fills x 50 to 140 at full height. A width under 70 gives the label zero width.
  iconView_->setFrame(Rect(15, box.midY() - 35 / 2.0, 35, 35));
  titleLabel_->setFrame(Rect(50, 0, std::max(0.0, box.width() - 70), box.height()));
}

const std::shared_ptr<SymbolToastView>& SymbolToastView::copied() {
  // The toast is made once and then reused. Because of that, a second show while it is displayed
  // is ignored.
  static const auto toast =
      std::make_shared<SymbolToastView>(copySymbol(), GeneratedStrings::Project::copied());
  return toast;
}

}  // namespace tz
