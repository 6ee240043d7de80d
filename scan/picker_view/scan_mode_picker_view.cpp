/*
 * Hosts the mode strip: a scroll view of buttons under a fixed ring, driven by a
 * ScanModePickerModel that decides the selection. build places the buttons at the model's frames
 * and routes their presses to the model. It also gives the model scrollTo, buttonChanged and
 * ringChanged closures, each of which reaches this view through a weak pointer and does nothing
 * once the view is gone. Each layout pass asks the model for insets, content size and the centred
 * offset. The delegate callbacks hand offsets and drag ends to the model.
 */
#include "scan/picker_view/scan_mode_picker_view.h"

#include <string>
#include <utility>

#include "scan/style/scan_colors.h"

namespace tz {

bool ScanModeStripScrollView::scrollWheel(const ScrollWheelEvent& event) {
  ScrollWheelEvent sideways = event;
  // A purely vertical wheel turn moves to the horizontal axis; an event with any horizontal motion
  // passes unchanged.
  if (sideways.dx == 0) {
    sideways.dx = sideways.dy;
    sideways.dy = 0;
  }
  // Set first: the scrolling it causes is the user's.
  const bool was = wheelScrolling_;
  wheelScrolling_ = true;
  const bool scrolled = UIScrollView::scrollWheel(sideways);
  // When the event did not scroll, the flag returns to its earlier value, so an ignored event does
  // not mark wheel scrolling.
  if (!scrolled) wheelScrolling_ = was;
  return scrolled;
}

std::shared_ptr<ScanModePickerView> ScanModePickerView::make(
    ScanMode selection, std::function<void(ScanMode)> onModePressed,
    std::function<void(ScanMode)> onModeChanged, ScanModePickerModel::Services services) {
  auto picker = std::make_shared<ScanModePickerView>(std::make_unique<ScanModePickerModel>(
      selection, std::move(onModePressed), std::move(onModeChanged), std::move(services)));
  picker->accessibilityIdentifier = "scan-mode-picker-view";
  picker->build();
  return picker;
}

ScanModePickerView::ScanModePickerView(std::unique_ptr<ScanModePickerModel> model)
    : UIView(Rect::zero()),
      model_(std::move(model)),
      scrollView_(std::make_shared<ScanModeStripScrollView>()),
      selectionView_(std::make_shared<CircleView>(Color::white(), 36, 3)) {}

void ScanModePickerView::build() {
  std::weak_ptr<UIView> weak = sharedView();
  auto self = [weak]() -> ScanModePickerView* {
    auto view = weak.lock();
    return view ? static_cast<ScanModePickerView*>(view.get()) : nullptr;
  };

  addSubview(scrollView_);
  // This aliasing shared pointer shares ownership with the view while pointing at its delegate
  // base.
  scrollView_->delegate =
      std::shared_ptr<UIScrollViewDelegate>(sharedView(), static_cast<UIScrollViewDelegate*>(this));
  scrollView_->alwaysBounceHorizontal = true;
  scrollView_->showsHorizontalScrollIndicator = false;
  scrollView_->decelerationRate = UIScrollView::decelerationRateFast;
  // The scroll view adds no insets of its own; only layoutSubviews sets them.
  scrollView_->setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentBehavior::never);

  const auto& items = model_->items();
  for (std::size_t index = 0; index < items.size(); ++index) {
    const ScanMode mode = items[index];
    auto button = ScanModeButton::make(mode);
    button->accessibilityIdentifier = "scan-mode-" + std::string(rawValue(mode));
    // Each button sits at its index's frame, which matches the offsets the model computes.
    button->setFrame(ScanModePickerModel::buttonFrame(index));
    button->onPressBegan = [self, mode] {
      if (auto* picker = self()) picker->model_->pressBegan(mode);
    };
    button->onPressEnded = [self, mode](const Point& location) {
      if (auto* picker = self()) picker->model_->pressEnded(mode, location);
    };
    button->onPressCancelled = [self, mode] {
      if (auto* picker = self()) picker->model_->pressCancelled(mode);
    };
    scrollView_->addSubview(button);
    buttons_[mode] = button;
  }

  selectionView_->setUserInteractionEnabled(false);
  addSubview(selectionView_);

  model_->scrollTo = [self](double offsetX, bool animated) {
    if (auto* picker = self()) {
      const Point offset{offsetX, picker->scrollView_->contentOffset().y};
      picker->scrollView_->setContentOffset(offset, animated);
    }
  };
  model_->buttonChanged = [self](ScanMode mode, bool animated) {
    if (auto* picker = self()) picker->showButton(mode, animated);
  };
  model_->ringChanged = [self](ScanModePaint paint, bool animated) {
    if (auto* picker = self()) picker->showRing(paint, animated);
  };
  model_->updateButtons(false);
  // updateButtons redraws only the buttons whose state changed, so every button is shown once more
  // here to match the model.
  for (const auto& [mode, button] : buttons_) showButton(mode, false);
}

void ScanModePickerView::layoutSubviews() {
  UIView::layoutSubviews();
  const Rect b = bounds();
  scrollView_->setFrame(b);
  const ScanModePickerLayout layout = model_->layout(b.size);
  scrollView_->setContentInset(layout.contentInset);
  scrollView_->setContentSize(layout.contentSize);
  // Each pass centres the selection again at the offset the model computed for the new bounds.
  scrollView_->setContentOffset({layout.contentOffsetX, scrollView_->contentOffset().y});
  const double side = 2 * selectionView_->radius();
  // The ring, 2 × radius on a side, is centred in the picker's bounds over the strip.
  selectionView_->setFrame(Rect(b.midX() - side / 2, b.midY() - side / 2, side, side));
}

void ScanModePickerView::showButton(ScanMode mode, bool animated) {
  const auto found = buttons_.find(mode);
  if (found == buttons_.end()) return;
  found->second->apply(model_->button(mode).look(), animated);
}

void ScanModePickerView::showRing(ScanModePaint paint, bool animated) {
  const Color color = scanModePaintColor(paint);
  UIView::animate(animated ? 0.15 : 0, [this, color] {
    selectionView_->setTintColor(color);
    // The layer border takes the colour resolved for the current light or dark style, set
    // alongside the tint inside the same animation.
    selectionView_->contentView()->layer().borderColor =
        color.resolved(traitCollection().userInterfaceStyle);
    selectionView_->contentView()->setNeedsDisplay();
  });
}

void ScanModePickerView::scrollViewDidScroll(UIScrollView& scrollView) {
  // A fling keeps choosing as it glides, as on the phone; code never does.
  const bool userScrolling =
      scrollView.isDragging() || scrollView.isDecelerating() || scrollView_->isWheelScrolling();
  model_->scrollViewDidScroll(scrollView.contentOffset().x, userScrolling);
}

void ScanModePickerView::scrollViewWillBeginDragging(UIScrollView&) {
  model_->scrollViewWillBeginDragging();
  for (const auto& [mode, button] : buttons_) {
    const auto& recognizer = button->pressRecognizer();
    // Switching each enabled recognizer off and on ends its touch, so the button reports a cancel
    // and ignores the rest of that touch while the strip drags.
    if (!recognizer->isEnabled()) continue;
    recognizer->setEnabled(false);
    recognizer->setEnabled(true);
  }
}

void ScanModePickerView::scrollViewWillEndDragging(UIScrollView&, const Point& velocity,
                                                   Point& targetContentOffset) {
  model_->scrollViewWillEndDragging(velocity, targetContentOffset);
}

void ScanModePickerView::scrollViewDidEndDragging(UIScrollView&, bool willDecelerate) {
  // The end of a drag also ends wheel scrolling, so later offset changes are no longer taken as
  // the user's.
  scrollView_->wheelScrollingEnded();
  model_->scrollViewDidEndDragging(willDecelerate);
}

void ScanModePickerView::scrollViewDidEndDecelerating(UIScrollView&) {
  model_->scrollViewDidEndDecelerating();
}

}  // namespace tz
