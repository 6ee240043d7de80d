#include "shell/app/save_failure_alert.h"

#include <cerrno>
#include <cstring>

#include "app/resources/generated_strings.h"
#include "foundation/file_manager.h"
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
  }
  return Strings::saveFailedChat();
}

bool sameFailure(const SaveFailure& a, const SaveFailure& b) {
  return a.what == b.what && a.error.domain() == b.error.domain() &&
         a.error.code() == b.error.code();
}

}  // namespace

std::string saveFailureReason(const Error& error) {
  if (error.domain() != FileManager::kErrorDomain) return error.localizedDescription();
  switch (error.code()) {
    case ENOSPC:
      return Strings::saveFailedNoSpace();
    case EDQUOT:
      return Strings::saveFailedQuota();
    case EROFS:
      return Strings::saveFailedReadOnly();
    case EACCES:
    case EPERM:
      return Strings::saveFailedNoPermission();
    case EIO:
      return Strings::saveFailedWriteError();
    default:
      return std::strerror(static_cast<int>(error.code()));
  }
}

std::string saveFailureMessage(const SaveFailure& failure) {
  return whatWasNotSaved(failure.what) + ": " + saveFailureReason(failure.error) + ".\n" +
         Strings::saveFailedLater();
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
