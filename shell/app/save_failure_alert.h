#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/files/save_failure_reason.h"
#include "app/files/save_failures.h"
#include "uikit/alert_controller.h"
#include "utils/core/has_cancellables.h"

namespace tz {

// What was not saved and why, then what happens to it.
std::string saveFailureMessage(const SaveFailure& failure);

// Shows each new failed save of the user's data as an alert over the app, and
// takes the alert away once the saves go through. The same failure again (what
// and why) shows nothing more.
class SaveFailureAlerts : public HasCancellables {
 public:
  explicit SaveFailureAlerts(const std::shared_ptr<SaveFailures>& failures);

  // The alert of the report now, on screen or dismissed by the user; none
  // when every save went through.
  const std::shared_ptr<UIAlertController>& alert() const { return alert_; }

 private:
  void show(const std::optional<SaveFailure>& report);
  void takeAway();

  std::optional<SaveFailure> shown_;
  std::shared_ptr<UIAlertController> alert_;
};

}  // namespace tz
