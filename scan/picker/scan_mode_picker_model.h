#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/haptics/haptic_event.h"
#include "app/model/scan_mode.h"
#include "graphics/geometry.h"
#include "scan/picker/scan_mode_button_look.h"

namespace tz {

class AppSettings;
class Haptics;

// One button of the strip: its mode, the state the picker gives it, and
// whether a finger is down on it.
struct ScanModeButtonModel {
  ScanMode mode = ScanMode::homework;
  ScanModeState state = ScanModeState::normal;
  bool isHighlighted = false;
  // A press is under way and has not been cancelled.
  bool pressing = false;

  ScanModeButtonLook look() const { return scanModeButtonLook(mode, state, isHighlighted); }
};

// Where the picker's scroll view and buttons go in a layout pass.
struct ScanModePickerLayout {
  EdgeInsets contentInset;
  Size contentSize;
  double contentOffsetX = 0;
};

// The logic of the strip of mode buttons that scrolls under a fixed ring:
// the mode under the ring is the selection, a press on the centred button
// starts its action. A scroll-view-based view drives it with content offsets
// and its delegate callbacks, and draws what it reports. Main queue only.
class ScanModePickerModel {
 public:
  static constexpr double kItemSize = 60;
  static constexpr double kSpacing = 16;
  static constexpr double kPitch = kItemSize + kSpacing;
  static constexpr double kIntrinsicHeight = 100;

  struct Services {
    std::function<bool()> vibrationOn;
    std::function<void(const HapticEvent&)> play;

    // The user's vibration setting and the app's haptics.
    static Services live(std::shared_ptr<const AppSettings> settings,
                         std::shared_ptr<Haptics> haptics);
  };

  ScanModePickerModel(ScanMode selection, std::function<void(ScanMode)> onModePressed,
                      std::function<void(ScanMode)> onModeChanged, Services services);

  // What the model asks of its view.
  // Scroll the strip to a content offset x (y unchanged).
  std::function<void(double offsetX, bool animated)> scrollTo;
  // A button's state or highlight changed: draw its look again.
  std::function<void(ScanMode mode, bool animated)> buttonChanged;
  // The ring's colour to apply.
  std::function<void(ScanModePaint color, bool animated)> ringChanged;

  ScanMode selection() const { return selection_; }
  bool selectionActive() const { return selectionActive_; }
  // Set by the scene while the current mode's action runs; it calls
  // updateButtons afterwards.
  void setSelectionActive(bool active) { selectionActive_ = active; }
  const std::vector<ScanMode>& items() const { return items_; }
  const ScanModeButtonModel& button(ScanMode mode) const { return buttons_.at(mode); }
  // The frame of the button at `index` in the scroll content.
  static Rect buttonFrame(std::size_t index);

  // A layout pass over bounds of W x H: insets that let the first and last
  // buttons reach the middle, the selection centred, the buttons updated.
  ScanModePickerLayout layout(const Size& bounds);
  // The content offset x that puts the mode under the ring; 0 for a mode
  // that is not an item.
  double centeredOffset(ScanMode mode) const;
  // The mode under the ring at a content offset x, the first or last one
  // beyond either end.
  ScanMode modeAtOffset(double offsetX) const;

  void select(ScanMode mode, bool animated);
  void updateButtons(bool animated);

  // Scroll-view delegate callbacks.
  void scrollViewDidScroll(double offsetX, bool isDragging);
  void scrollViewWillEndDragging(const Point& velocity, Point& targetContentOffset);
  void scrollViewDidEndDragging(bool willDecelerate);
  void scrollViewDidEndDecelerating();
  void scrollViewWillBeginDragging();

  // A press on a button: begins on touch down, ends at `location` in the
  // button's coordinates, or is cancelled.
  void pressBegan(ScanMode mode);
  void pressEnded(ScanMode mode, const Point& location);
  void pressCancelled(ScanMode mode);
  // A completed press inside a button.
  void handleButtonTap(ScanMode mode);

 private:
  void buttonUpdated(ScanMode mode, bool animated);

  std::function<void(ScanMode)> onModePressed_;
  std::function<void(ScanMode)> onModeChanged_;
  Services services_;
  ScanMode selection_;
  bool selectionActive_ = false;
  std::vector<ScanMode> items_;
  std::map<ScanMode, ScanModeButtonModel> buttons_;
  double leftInset_ = 0;
};

}  // namespace tz
