#include "shell/app/save_failure_alert.h"

#include <vector>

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

// One owed kind of data in words: "2 chats", "the list of chats".
std::string owedPart(SavedData what, int count) {
  auto counted = [count](const std::string& one, const std::string& many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
  };
  switch (what) {
    case SavedData::chat:
      return counted(Strings::saveOwedChat(), Strings::saveOwedChats());
    case SavedData::chatList:
      return Strings::saveOwedChatList();
    case SavedData::attachment:
      return counted(Strings::saveOwedPhoto(), Strings::saveOwedPhotos());
    case SavedData::settings:
      return Strings::saveOwedSettings();
    case SavedData::dataFolder:
      return Strings::saveOwedDataFolder();
    case SavedData::permissions:
      return Strings::saveOwedPermissions();
  }
  return Strings::saveOwedChatList();
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& parts) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += i + 1 == parts.size() ? " " + Strings::saveOwedAnd() + " " : ", ";
    text += parts[i];
  }
  return text;
}

std::string withCapital(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = char(text[0] - 'a' + 'A');
  return text;
}

// The reason inside a sentence: its first letter small, except in the
// reason that begins with the app's name.
std::string inSentence(std::string reason) {
  if (reason == Strings::saveFailedNoPermission()) return reason;
  if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z') {
    reason[0] = char(reason[0] - 'A' + 'a');
  }
  return reason;
}

}  // namespace

std::string saveFailureMessage(const SaveFailure& failure) {
  return whatWasNotSaved(failure.what) + ": " + saveFailureReason(failure.error) + ".\n" +
         whatHappensNext(failure.what);
}

std::string owedSavesSentence(const OwedSaves& owed) {
  std::vector<std::string> parts;
  bool single = owed.counts.size() == 1;
  for (const auto& [what, count] : owed.counts) {
    parts.push_back(owedPart(what, count));
    single = single && count == 1 && what != SavedData::settings && what != SavedData::permissions;
  }
  const std::string& verb = single ? Strings::saveOwedIsNotSaved() : Strings::saveOwedAreNotSaved();
  return withCapital(listed(parts)) + " " + verb + ": " + saveFailureReason(owed.reason) + ".";
}

std::string owedSavesNotice(const OwedSaves& owed) {
  return Strings::saveOwedNotice() + ": " + inSentence(saveFailureReason(owed.reason));
}

SaveFailureAlerts::SaveFailureAlerts(const std::shared_ptr<SaveFailures>& failures) {
  // The subscription lives in this object's own set and ends with it.
  auto subscription = failures->report().publisher().sink(
      [this](const std::optional<SaveFailure>& report) { follow(report); });
  modifyCancellables([&](CancellableSet& set) { set.insert(std::move(subscription)); });
}

SaveFailureAlerts::~SaveFailureAlerts() { pending_.cancel(); }

void SaveFailureAlerts::follow(const std::optional<SaveFailure>& report) {
  latest_ = report;
  if (!report) {
    pending_.cancel();
    shownCauses_.clear();
    shownWhat_.reset();
    takeAway();
    return;
  }
  const bool waiting = pending_.isValid() && !pending_.hasRun() && !pending_.isCancelled();
  if (waiting) return;
  if (!shownCauses_.contains({report->error.domain(), report->error.code()})) {
    pending_ = MainQueue::shared().asyncAfter(kGatherDelay, [this] { showLatest(); });
    return;
  }
  // A save the user made that failed later than the settings beside it: the
  // alert still up names it instead, in place.
  const bool onScreen = alert_ && alert_->presentingViewController();
  if (onScreen && shownWhat_ && report->what < *shownWhat_) present(*report, false);
}

void SaveFailureAlerts::showLatest() {
  // One alert per cause: the notice tells of the rest.
  if (!latest_ || !shownCauses_.emplace(latest_->error.domain(), latest_->error.code()).second) {
    return;
  }
  present(*latest_, true);
}

void SaveFailureAlerts::present(const SaveFailure& failure, bool animated) {
  takeAway();
  shownWhat_ = failure.what;
  alert_ = singleActionAlert(Strings::saveFailedTitle(), saveFailureMessage(failure),
                             GeneratedStrings::General::ok(), true);
  presentOnTop(alert_, animated);
}

void SaveFailureAlerts::takeAway() {
  std::shared_ptr<UIAlertController> alert = std::move(alert_);
  alert_.reset();
  if (!alert) return;
  if (auto presenting = alert->presentingViewController()) presenting->dismiss(false);
}

}  // namespace tz
