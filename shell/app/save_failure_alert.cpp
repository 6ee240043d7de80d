#include "shell/app/save_failure_alert.h"

#include "app/resources/generated_strings.h"
#include "utils/uikit/alerts.h"
#include "utils/uikit/application_helpers.h"

namespace tz {
namespace {

namespace Strings = GeneratedStrings::Project;

const std::string& whatWasNotSaved(SavedData what) {
  switch (what) {
    case SavedData::chat:
      return Strings::saveFailedChat();
    case SavedData::chatList:
      return Strings::saveFailedChatList();
    case SavedData::attachment:
      return Strings::saveFailedAttachment();
    case SavedData::settings:
      return Strings::saveFailedSettings();
    case SavedData::dataFolder:
      return Strings::saveFailedDataFolder();
    case SavedData::permissions:
      return Strings::saveFailedPermissions();
  }
  return Strings::saveFailedChat();
}

// What becomes of it: the lock is not taken again in this run, and an
// answer holds without being on screen.
const std::string& whatHappensNext(SavedData what) {
  if (what == SavedData::dataFolder) return Strings::saveFailedDataFolderLater();
  if (what == SavedData::permissions) return Strings::saveFailedPermissionsLater();
  return Strings::saveFailedLater();
}

bool sameFailure(const SaveFailure& a, const SaveFailure& b) {
  return a.what == b.what && a.error.domain() == b.error.domain() &&
         a.error.code() == b.error.code();
}

}  // namespace

std::string saveFailureMessage(const SaveFailure& failure) {
  return whatWasNotSaved(failure.what) + ": " + saveFailureReason(failure.error) + ".\n" +
         whatHappensNext(failure.what);
}

SaveFailureAlerts::SaveFailureAlerts(const std::shared_ptr<SaveFailures>& failures) {
  // The subscription lives in this object's own set and ends with it.
  auto subscription = failures->report().publisher().sink(
      [this](const std::optional<SaveFailure>& report) { show(report); });
  modifyCancellables([&](CancellableSet& set) { set.insert(std::move(subscription)); });
}

void SaveFailureAlerts::show(const std::optional<SaveFailure>& report) {
  if (!report) {
    shown_.reset();
    takeAway();
    return;
  }
  if (shown_ && sameFailure(*shown_, *report)) return;
  shown_ = report;
  takeAway();
  alert_ = singleActionAlert(Strings::saveFailedTitle(), saveFailureMessage(*report),
                             GeneratedStrings::General::ok(), true);
  presentOnTop(alert_, true);
}

void SaveFailureAlerts::takeAway() {
  std::shared_ptr<UIAlertController> alert = std::move(alert_);
  alert_.reset();
  if (!alert) return;
  if (auto presenting = alert->presentingViewController()) presenting->dismiss(false);
}

}  // namespace tz
