/*
 * Builds the permissions page of the settings and sends the settings URL to it. The controller
 * lays out a header and one row per kind in kAllPermissionKinds; each row's button flips that kind
 * in the shared PermissionCenter, and the observer it registers on the centre re-titles the
 * buttons through refresh. SettingsPageURLOpener claims only the settings URL string: it presents
 * a new controller over the top-most controller and hands any other URL to the opener it wraps.
 * Completions that the opener reports itself are posted to the main queue instead of being run
 * inline.
 */
#include "system/permission_settings.h"

#include <string>
#include <utility>

#include "dispatch/main_queue.h"
#include "dispatch/weak_guard.h"
#include "system/detail/top_controller.h"
#include "uikit/button.h"
#include "uikit/label.h"
#include "uikit/layout_constraint.h"
#include "uikit/stack_view.h"
#include "uikit/system_colors.h"
#include "uikit/window.h"

namespace tz {

PermissionSettingsController::PermissionSettingsController(std::shared_ptr<PermissionCenter> center)
    : center_(std::move(center)) {
  modalPresentationStyle = UIModalPresentationStyle::pageSheet;
}

PermissionSettingsController::~PermissionSettingsController() {
  // Observer tokens start at 1 (nextObserver_ begins at 1), so 0 means loadView never ran and
  // there is nothing to remove.
  if (observer_ != 0) center_->removeObserver(observer_);
}

// limited counts as On and restricted as Off, which matches what the row button treats as "on"
// when it flips a kind.
const char* PermissionSettingsController::stateText(PermissionStatus status) {
  switch (status) {
    case PermissionStatus::authorized:
    case PermissionStatus::limited:
      return "On";
    case PermissionStatus::denied:
    case PermissionStatus::restricted:
      return "Off";
    case PermissionStatus::notDetermined:
      return "Not asked";
  }
  // Reached only for a value outside the listed enumerators; the row then shows an empty title.
  return "";
}

void PermissionSettingsController::loadView() {
  auto root = std::make_shared<UIView>();
  root->setBackgroundColor(sheetGroupedBackgroundColor());
  setView(root);

  auto title = std::make_shared<UILabel>();
  title->setText("Tezmo");
  title->setFont(Font::systemFont(28, FontWeight::bold));
  title->setTextColor(labelColor());
  auto done = std::make_shared<UIButton>(UIButtonType::system);
  done->setTitle("Done", UIControlState::normal());
  done->accessibilityIdentifier = "done";
  done->addAction(
      [this](UIControl&) {
        // Done closes the sheet only when something presented it; in any other case the button
        // does nothing.
        if (presentingViewController()) dismiss(true);
      },
      UIControlEvents::touchUpInside());

  // The buttons hug their titles: the texts before them take the rest of
  // the row, so each button sits on the trailing edge.
  done->setContentHuggingPriority(UILayoutPriorityDefaultHigh, UILayoutConstraintAxis::horizontal);
  // Title and Done share one row; Done hugs its title, so the title takes the rest of the width.
  auto header = std::make_shared<UIStackView>(std::vector<std::shared_ptr<UIView>>{title, done});
  header->setAxis(UILayoutConstraintAxis::horizontal);
  auto rows = std::make_shared<UIStackView>(std::vector<std::shared_ptr<UIView>>{header});
  rows->setAxis(UILayoutConstraintAxis::vertical);
  rows->setSpacing(14);
  // Rows follow kAllPermissionKinds, and toggles_ is filled in the same order so refresh and
  // toggle() can find each button by its kind.
  for (auto kind : kAllPermissionKinds) {
    auto name = std::make_shared<UILabel>();
    name->setText(displayName(kind));
    name->setFont(Font::systemFont(17));
    name->setTextColor(labelColor());
    auto toggle = std::make_shared<UIButton>(UIButtonType::system);
    // The kind's raw value becomes the button's accessibility identifier, which is how tests find
    // a row.
    toggle->accessibilityIdentifier = rawValue(kind);
    toggle->setContentHuggingPriority(UILayoutPriorityDefaultHigh,
                                      UILayoutConstraintAxis::horizontal);
    toggle->addAction(
        [this, kind](UIControl&) {
          // The status is read at tap time, not taken from the title, so a change made elsewhere
          // counts. On (authorized or limited) becomes denied, and anything else, notDetermined
          // included, becomes authorized: a camera that was never asked goes from "Not asked"
          // straight to "On".
          const auto now = center_->status(kind);
          const bool on = now == PermissionStatus::authorized || now == PermissionStatus::limited;
          // The title is not set here; setStatus notifies observers, and the observer registered
          // in loadView re-titles the row.
          center_->setStatus(kind, on ? PermissionStatus::denied : PermissionStatus::authorized);
        },
        UIControlEvents::touchUpInside());
    auto row = std::make_shared<UIStackView>(std::vector<std::shared_ptr<UIView>>{name, toggle});
    row->setAxis(UILayoutConstraintAxis::horizontal);
    rows->addArrangedSubview(row);
    toggles_.emplace_back(kind, toggle);
  }
  // Only top, leading and trailing are pinned, so the stack is as tall as its rows and the rest of
  // the sheet stays empty.
  rows->setTranslatesAutoresizingMaskIntoConstraints(false);
  root->addSubview(rows);
  NSLayoutConstraint::activate({
      rows->topAnchor().constraintEqualTo(root->safeAreaLayoutGuide()->topAnchor(), 24),
      rows->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 20),
      rows->trailingAnchor().constraintEqualTo(root->trailingAnchor(), -20),
  });
  // The titles are filled once before observing, so they show the current statuses even if no
  // change ever arrives.
  refresh();
  // The centre calls observers on whichever thread changed a status, so the refresh is wrapped by
  // guardWeakOnMain instead of being called from that thread directly.
  observer_ = center_->addObserver(
      guardWeakOnMain(*this, [](PermissionSettingsController& self, PermissionKind,
                                PermissionStatus) { self.refresh(); }));
}

void PermissionSettingsController::refresh() {
  // Every button is re-titled, not just the changed kind's, because the observer ignores which
  // kind changed.
  for (const auto& [kind, toggle] : toggles_) {
    toggle->setTitle(std::string(stateText(center_->status(kind))), UIControlState::normal());
  }
}

std::shared_ptr<UIButton> PermissionSettingsController::toggle(PermissionKind kind) const {
  for (const auto& [rowKind, toggle] : toggles_) {
    if (rowKind == kind) return toggle;
  }
  // Returns null before loadView has filled toggles_.
  return nullptr;
}

SettingsPageURLOpener::SettingsPageURLOpener(std::shared_ptr<URLOpener> inner,
                                             std::shared_ptr<PermissionCenter> center,
                                             UIApplication& application)
    : inner_(std::move(inner)), center_(std::move(center)), application_(application) {}

bool SettingsPageURLOpener::canOpen(const URL& url) const {
  // The settings URL is claimed even when there is no inner opener.
  if (url.absoluteString() == UIApplicationOpenSettingsURLString) return true;
  return inner_ && inner_->canOpen(url);
}

void SettingsPageURLOpener::open(const URL& url, std::function<void(bool)> completion) {
  if (url.absoluteString() != UIApplicationOpenSettingsURLString) {
    if (inner_) {
      inner_->open(url, std::move(completion));
    } else if (completion) {
      // With no opener to forward to, the failure is still delivered later on the main queue, just
      // as the settings path delivers its result.
      MainQueue::shared().async([completion] { completion(false); });
    }
    return;
  }
  // topMostController may find nothing (for example, no window). Nothing is presented then, and
  // the completion gets false. Each call presents a fresh controller with its own observer.
  auto presenter = detail::topMostController(application_);
  const bool shown = presenter != nullptr;
  if (presenter) presenter->present(std::make_shared<PermissionSettingsController>(center_), true);
  if (completion) MainQueue::shared().async([completion, shown] { completion(shown); });
}

}  // namespace tz
