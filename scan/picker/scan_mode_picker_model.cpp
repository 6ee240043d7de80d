/*
 * Keeps the selection of the mode strip and turns scroll offsets and button presses into selection
 * changes, haptics and callbacks to the view. Buttons are 60 points wide with 16 between them, a
 * 76-point pitch. layout stores half the bounds width as the left inset that centeredOffset and
 * modeAtOffset use, so it has to run before offsets mean anything. select plays a haptic and
 * reports the mode, then lets updateButtons push the changed button states and the ring colour.
 */
#include "scan/picker/scan_mode_picker_model.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/haptics/haptics.h"
#include "app/settings/app_settings.h"

namespace tz {

ScanModePickerModel::Services ScanModePickerModel::Services::live(
    std::shared_ptr<const AppSettings> settings, std::shared_ptr<Haptics> haptics) {
  return {[settings] { return settings->vibrationOn.value(); },
          [haptics](const HapticEvent& event) { haptics->play(event); }};
}

ScanModePickerModel::ScanModePickerModel(ScanMode selection,
                                         std::function<void(ScanMode)> onModePressed,
                                         std::function<void(ScanMode)> onModeChanged,
                                         Services services)
    : onModePressed_(std::move(onModePressed)),
      onModeChanged_(std::move(onModeChanged)),
      services_(std::move(services)),
      selection_(selection),
      items_(ScanModes::allCases.begin(), ScanModes::allCases.end()) {
  for (ScanMode mode : items_) buttons_[mode] = ScanModeButtonModel{mode};
}

Rect ScanModePickerModel::buttonFrame(std::size_t index) {
  // Each button starts half a spacing into its pitch, so index 2 sits at 152 + 8 = 160.
  return {kPitch * static_cast<double>(index) + kSpacing / 2, 0, kItemSize, kItemSize};
}

ScanModePickerLayout ScanModePickerModel::layout(const Size& bounds) {
  leftInset_ = bounds.width / 2;
  ScanModePickerLayout result;
  // Bounds of 320 × 100 give insets of 20 at the top and 160 on each side, which centres the row
  // vertically and lets either end button reach the middle.
  result.contentInset = {(bounds.height - kItemSize) / 2, bounds.width / 2, 0, bounds.width / 2};
  result.contentSize = {kPitch * static_cast<double>(items_.size()), kItemSize};
  result.contentOffsetX = centeredOffset(selection_);
  updateButtons(false);
  return result;
}

double ScanModePickerModel::centeredOffset(ScanMode mode) const {
  const auto found = std::find(items_.begin(), items_.end(), mode);
  if (found == items_.end()) return 0;
  const auto index = static_cast<double>(found - items_.begin());
  // With a left inset of 160, index 2 gives 152 + 38 − 160 = 30.
  return kPitch * index + kPitch / 2 - leftInset_;
}

ScanMode ScanModePickerModel::modeAtOffset(double offsetX) const {
  // Without items the selection stays as it is, so the clamp's upper bound of size − 1 cannot
  // wrap.
  if (items_.empty()) return selection_;
  // Clamped before the conversion, so far drags stay in range.
  const double index = std::clamp(std::trunc((leftInset_ + offsetX) / kPitch), 0.0,
                                  static_cast<double>(items_.size() - 1));
  // Offset 30 with inset 160 gives trunc(190 / 76) = 2, the same item that centeredOffset placed
  // there.
  return items_[static_cast<std::size_t>(index)];
}

void ScanModePickerModel::select(ScanMode mode, bool animated) {
  if (services_.vibrationOn()) {
    services_.play(HapticEvent::impact(UIImpactFeedbackGenerator::Style::medium));
  }
  // A new selection always starts inactive, so its button shows as selected.
  selectionActive_ = false;
  selection_ = mode;
  if (onModeChanged_) onModeChanged_(mode);
  updateButtons(animated);
}

void ScanModePickerModel::updateButtons(bool animated) {
  for (ScanMode mode : items_) {
    ScanModeButtonModel& button = buttons_[mode];
    ScanModeState state = ScanModeState::normal;
    if (mode == selection_)
      state = selectionActive_ ? ScanModeState::active : ScanModeState::selected;
    // Only buttons whose state moved are redrawn; the ring colour is reported on every call.
    if (button.state == state) continue;
    button.state = state;
    buttonUpdated(mode, animated);
  }
  if (ringChanged) ringChanged(scanModeRingColor(selection_, selectionActive_), animated);
}

void ScanModePickerModel::scrollViewDidScroll(double offsetX, bool isDragging) {
  // Offsets set from code arrive with isDragging false and leave the selection alone.
  if (!isDragging) return;
  const ScanMode mode = modeAtOffset(offsetX);
  if (mode != selection_) select(mode, true);
}

void ScanModePickerModel::scrollViewWillEndDragging(const Point& /*velocity*/,
                                                    Point& targetContentOffset) {
  // The fling's landing point is moved to the centre of the mode it would reach, so gliding ends
  // on a button.
  targetContentOffset.x = centeredOffset(modeAtOffset(targetContentOffset.x));
}

void ScanModePickerModel::scrollViewDidEndDragging(bool willDecelerate) {
  // When a glide follows, the snap waits for scrollViewDidEndDecelerating.
  if (!willDecelerate && scrollTo) scrollTo(centeredOffset(selection_), true);
}

void ScanModePickerModel::scrollViewDidEndDecelerating() {
  if (scrollTo) scrollTo(centeredOffset(selection_), true);
}

void ScanModePickerModel::scrollViewWillBeginDragging() {
  for (ScanMode mode : items_) {
    if (buttons_[mode].pressing) pressCancelled(mode);
  }
}

void ScanModePickerModel::pressBegan(ScanMode mode) {
  ScanModeButtonModel& button = buttons_.at(mode);
  button.isHighlighted = true;
  button.pressing = true;
  // Only a press on the selected or active button gives the selection haptic.
  if (button.state != ScanModeState::normal && services_.vibrationOn()) {
    services_.play(HapticEvent::selection());
  }
  buttonUpdated(mode, true);
}

void ScanModePickerModel::pressEnded(ScanMode mode, const Point& location) {
  ScanModeButtonModel& button = buttons_.at(mode);
  if (!button.pressing) return;  // cancelled: no tap follows
  button.isHighlighted = false;
  button.pressing = false;
  // Only an end inside the button's 60-point square counts as a tap.
  if (Rect(0, 0, kItemSize, kItemSize).contains(location)) handleButtonTap(mode);
  buttonUpdated(mode, true);
}

void ScanModePickerModel::pressCancelled(ScanMode mode) {
  ScanModeButtonModel& button = buttons_.at(mode);
  button.isHighlighted = false;
  button.pressing = false;
  buttonUpdated(mode, true);
}

void ScanModePickerModel::handleButtonTap(ScanMode mode) {
  // Tapping the current mode reports a press without selecting it again.
  if (mode == selection_) {
    if (onModePressed_) onModePressed_(mode);
    return;
  }
  if (scrollTo) scrollTo(centeredOffset(mode), true);
  select(mode, true);
}

void ScanModePickerModel::buttonUpdated(ScanMode mode, bool animated) {
  if (buttonChanged) buttonChanged(mode, animated);
}

}  // namespace tz
