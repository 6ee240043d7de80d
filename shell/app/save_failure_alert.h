#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "app/files/save_failure_reason.h"
#include "app/files/save_failures.h"
#include "dispatch/main_queue.h"
#include "uikit/alert_controller.h"
#include "utils/core/has_cancellables.h"

namespace tz {

// What was not saved and why, then what happens to it.
std::string saveFailureMessage(const SaveFailure& failure);
// What is owed and why, as one sentence ("2 chats and your settings are not
// saved: No space left on the disk.").
std::string owedSavesSentence(const OwedSaves& owed);
// The short line shown while saves are owed ("Not saved: no space left on
// the disk").
std::string owedSavesNotice(const OwedSaves& owed);

// Shows the first failed save of the user's data for each cause (no space, a
// read-only disk, ...) as an alert over the app, and takes the alert away
// once the saves go through. A new cause is shown kGatherDelay after it
// appears, with the report of that moment: the saves one step of the user
// makes fail together, and the report names the user's chat before the
// settings written beside it (a chat that fails later still takes the place
// of the settings in the alert on screen). Further failures of a cause already shown, of
// any data, show nothing more until every save has gone through.
class SaveFailureAlerts : public HasCancellables {
 public:
  static constexpr double kGatherDelay = 1;  // seconds

  explicit SaveFailureAlerts(const std::shared_ptr<SaveFailures>& failures);
  ~SaveFailureAlerts();
  SaveFailureAlerts(const SaveFailureAlerts&) = delete;
  SaveFailureAlerts& operator=(const SaveFailureAlerts&) = delete;

  // The alert of the report now, on screen or dismissed by the user; none
  // when every save went through.
  const std::shared_ptr<UIAlertController>& alert() const { return alert_; }

 private:
  using Cause = std::pair<std::string, std::int64_t>;  // the error's domain and code

  void follow(const std::optional<SaveFailure>& report);
  void showLatest();
  void present(const SaveFailure& failure, bool animated);
  void takeAway();

  std::optional<SaveFailure> latest_;
  ScheduledWork pending_;               // the showing of a new cause
  std::set<Cause> shownCauses_;         // since every save last went through
  std::optional<SavedData> shownWhat_;  // what the alert on screen names
  std::shared_ptr<UIAlertController> alert_;
};

}  // namespace tz
