#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "app/files/save_failures.h"
#include "uikit/alert_controller.h"
#include "utils/core/has_cancellables.h"

namespace tz {

// The system's reason for a failed save in plain words ("No space left on
// the disk"); the system's own text for a reason without words of ours.
std::string saveFailureReason(const Error& error);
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
// once the saves go through. Further failures of a cause already shown, of
// any data, show nothing more until every save has gone through.
class SaveFailureAlerts : public HasCancellables {
 public:
  explicit SaveFailureAlerts(const std::shared_ptr<SaveFailures>& failures);

  // The alert of the report now, on screen or dismissed by the user; none
  // when every save went through.
  const std::shared_ptr<UIAlertController>& alert() const { return alert_; }

 private:
  void show(const std::optional<SaveFailure>& report);
  void takeAway();

  // The causes shown since every save last went through: domain and code.
  std::set<std::pair<std::string, std::int64_t>> shownCauses_;
  std::shared_ptr<UIAlertController> alert_;
};

}  // namespace tz
