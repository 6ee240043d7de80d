/*
 * Builds one round mode button: a content view holding a circle and a tinted icon, scaled as a
 * whole by its look. A zero-duration long-press recognizer feeds handlePress, which forwards
 * began, ended and cancelled or failed to the three callbacks. After a cancel, pressCancelled_
 * mutes the rest of that touch until the recognizer sees a new touch begin. apply renders a new
 * icon picture only when needed and sets the other properties inside an animation block.
 */
#include "scan/picker_view/scan_mode_button.h"

#include <algorithm>
#include <utility>

#include "app/resources/icon_rendering.h"
#include "app/resources/image_assets.h"
#include "app/resources/symbol_weight.h"
#include "scan/style/scan_colors.h"

namespace tz {

namespace {

constexpr double kIconScale = 3;

// The press and the strip's pan are recognised together.
class SimultaneousDelegate : public UIGestureRecognizerDelegate {
 public:
  // Returning true for every pair lets the press run while the strip's pan scrolls, so a drag can
  // start on a button.
  bool shouldRecognizeSimultaneously(UIGestureRecognizer&, UIGestureRecognizer&) override {
    return true;
  }
};

}  // namespace

// A press that begins on touch-down and tells its button when a new touch
// sequence starts.
class ScanModeButton::PressRecognizer : public UILongPressGestureRecognizer {
 public:
  PressRecognizer(Action action, ScanModeButton* button)
      : UILongPressGestureRecognizer(std::move(action)), button_(button) {}
  void touchesBegan(const UITouchSet& touches, const UIEvent& event) override {
    // A new touch sequence clears the cancel flag before the base class can report began, so a
    // fresh press is reported again.
    if (button_) button_->pressCancelled_ = false;
    UILongPressGestureRecognizer::touchesBegan(touches, event);
  }

 private:
  ScanModeButton* button_;
};

std::optional<Image> scanModeIconImage(const ScanModeIcon& icon) {
  if (icon.source == ScanModeIcon::Source::asset) {
    const auto picture = namedImage(icon.name);
    // A missing asset, like a missing symbol or one of zero height, gives no image instead of a
    // render.
    if (!picture) return std::nullopt;
    return renderIcon(*picture, kIconScale, IconPalette(Color::white()));
  }
  const auto picture = symbolImage(icon.name);
  if (!picture || picture->size.height <= 0) return std::nullopt;
  const double height = icon.pointSize;
  // Symbols keep their aspect ratio at the icon's point size: a 30 × 20 picture with size 22
  // becomes 33 × 22.
  const Size size{picture->size.width * height / picture->size.height, height};
  return renderIcon(symbolAtWeight(*picture, icon.weight), size, kIconScale,
                    IconPalette(Color::white()));
}

std::shared_ptr<ScanModeButton> ScanModeButton::make(ScanMode mode) {
  auto button = std::make_shared<ScanModeButton>(mode);
  button->addSubview(button->contentView_);
  button->contentView_->addSubview(button->circleView_);
  button->contentView_->addSubview(button->iconView_);
  // The handler captures a weak pointer, so the recognizer the button holds does not keep the
  // button alive.
  std::weak_ptr<UIView> weak = button->sharedView();
  button->pressRecognizer_ = std::make_shared<PressRecognizer>(
      [weak](UIGestureRecognizer& recognizer) {
        if (auto self = weak.lock()) static_cast<ScanModeButton&>(*self).handlePress(recognizer);
      },
      button.get());
  // With no minimum duration, began fires on touch-down.
  button->pressRecognizer_->minimumPressDuration = 0;
  // Leaving the button does not end the press; the end checks where it is.
  button->pressRecognizer_->allowableMovement = 1e9;
  button->pressRecognizer_->delegate = button->pressDelegate_;
  button->addGestureRecognizer(button->pressRecognizer_);
  button->apply(scanModeButtonLook(mode, ScanModeState::normal, false), false);
  return button;
}

ScanModeButton::ScanModeButton(ScanMode mode)
    : UIView(Rect(0, 0, 60, 60)),
      mode_(mode),
      contentView_(std::make_shared<UIView>()),
      circleView_(std::make_shared<UIView>()),
      iconView_(std::make_shared<UIImageView>()),
      pressDelegate_(std::make_shared<SimultaneousDelegate>()) {
  // The content view ignores touches, so they fall through to the button and its recognizer.
  contentView_->setUserInteractionEnabled(false);
  iconView_->contentMode = UIViewContentMode::center;
  iconView_->rendersAsTemplate = true;
}

void ScanModeButton::layoutSubviews() {
  UIView::layoutSubviews();
  const Rect b = bounds();
  // The scale transform is lifted while bounds and centre are set, then restored, so the look's
  // scale survives layout and stays centred.
  const AffineTransform contentTransform = contentView_->transform();
  contentView_->setTransform(AffineTransform::identity());
  contentView_->setBounds(Rect(0, 0, b.width(), b.height()));
  contentView_->setCenter(b.center());
  contentView_->setTransform(contentTransform);
  const double side = std::min(b.width(), b.height());
  circleView_->setBounds(Rect(0, 0, side, side));
  circleView_->setCenter({b.width() / 2, b.height() / 2});
  // Half the shorter side as the corner radius keeps the circle round even in bounds that are not
  // square.
  circleView_->layer().cornerRadius = side / 2;
  const AffineTransform iconTransform = iconView_->transform();
  iconView_->setTransform(AffineTransform::identity());
  iconView_->setFrame(Rect(0, 0, b.width(), b.height()));
  iconView_->setTransform(iconTransform);
}

void ScanModeButton::traitCollectionDidChange(const std::optional<UITraitCollection>& previous) {
  UIView::traitCollectionDidChange(previous);
  // Applying the stored look again resolves the paint colours for the new light or dark style.
  apply(look_, false);
}

void ScanModeButton::apply(const ScanModeButtonLook& look, bool animated) {
  // A picture is rendered only when the icon changed or none is shown yet, so repeated state
  // updates reuse the image.
  const bool newIcon = !(look.icon == look_.icon) || !iconView_->image();
  look_ = look;
  if (newIcon) iconView_->setImage(scanModeIconImage(look.icon));
  UIView::animate(animated ? 0.15 : 0, [this] { applyLook(); });
}

void ScanModeButton::applyLook() {
  // Any style other than dark resolves as light.
  const UserInterfaceStyle style =
      traitCollection().userInterfaceStyle == UIUserInterfaceStyle::dark
          ? UserInterfaceStyle::dark
          : UserInterfaceStyle::light;
  contentView_->setTransform(AffineTransform::scale(look_.contentScale, look_.contentScale));
  circleView_->setAlpha(look_.circleAlpha);
  circleView_->setBackgroundColor(scanModePaintColor(look_.circleColor).resolved(style));
  iconView_->setTintColor(scanModePaintColor(look_.iconTint).resolved(style));
  iconView_->setTransform(AffineTransform::scale(look_.iconScale, look_.iconScale));
  iconView_->setNeedsDisplay();
}

void ScanModeButton::handlePress(UIGestureRecognizer& recognizer) {
  // After a cancel, the rest of that touch is no press.
  if (pressCancelled_) return;
  switch (recognizer.state()) {
    case UIGestureRecognizerState::began:
      if (onPressBegan) onPressBegan();
      break;
    case UIGestureRecognizerState::ended:
      // The location is in button coordinates, which the model checks against its 60-point square.
      if (onPressEnded) onPressEnded(recognizer.locationIn(this));
      break;
    case UIGestureRecognizerState::cancelled:
    case UIGestureRecognizerState::failed:
      // The flag is set before the callback, so any later events of the same touch are dropped.
      pressCancelled_ = true;
      if (onPressCancelled) onPressCancelled();
      break;
    default:
      break;
  }
}

}  // namespace tz
