/*
 * Keeps the app's notification permission, pending requests and delivered notifications behind one
 * mutex. The permission is read from a JSON state file when the centre is built and written
 * through a replaceable writer on every change. A permission request either answers at once or,
 * with the "wait" answer, parks its completion until answerPermissionRequests() decides it.
 * Completions and delegate calls run after the lock is released, while the state writer runs with
 * it held.
 */
#include "system/user_notification_center.h"

#include <system_error>

#include "foundation/data_root.h"
#include "foundation/diagnostics.h"
#include "foundation/file_manager.h"
#include "foundation/json.h"
#include "foundation/process_info.h"

namespace tz {
namespace {

// The stored object's only key; loadStatus and storeStatusLocked must agree on it, since a file
// without it is treated as unreadable and moved aside.
constexpr const char* kStatusKey = "authorizationStatus";

// Only the exact strings "deny" and "wait" change the answer, so an unset, misspelled or
// upper-case value all give grant.
UserNotificationCenter::PermissionAnswer answerFromSetting() {
  auto value = ProcessInfo::environment(UserNotificationCenter::kPermissionAnswerSetting);
  if (value == "deny") return UserNotificationCenter::PermissionAnswer::deny;
  if (value == "wait") return UserNotificationCenter::PermissionAnswer::wait;
  return UserNotificationCenter::PermissionAnswer::grant;
}

// Moves an unreadable state file aside so it is never overwritten.
void keepAside(const std::filesystem::path& file) {
  // The error_code overload keeps a failed rename from throwing out of the constructor; the
  // failure is ignored and the file stays where it is.
  std::error_code error;
  auto aside = file;
  // Appends to the file name, so "notification-center.json" is renamed to
  // "notification-center.json.corrupt".
  aside += ".corrupt";
  std::filesystem::rename(file, aside, error);
}

}  // namespace

// status_ can be loaded here because stateFile_ is declared before status_ and so is already set;
// writer_ keeps its direct default until setStateWriter is called.
UserNotificationCenter::UserNotificationCenter(std::filesystem::path stateFile,
                                               PermissionAnswer answer)
    : stateFile_(std::move(stateFile)), answer_(answer), status_(loadStatus()) {}

// Built once on first call; the environment setting is read only then, so later changes to it are
// not seen, though setPermissionAnswer still applies.
std::shared_ptr<UserNotificationCenter> UserNotificationCenter::current() {
  static const auto instance = std::make_shared<UserNotificationCenter>(
      dataRoot() / "notification-center.json", answerFromSetting());
  return instance;
}

// No file contents means notDetermined with nothing moved; contents that are not an object with a
// known string status are moved aside, e.g. {"authorizationStatus":"granted"} fails the raw-value
// lookup.
UNAuthorizationStatus UserNotificationCenter::loadStatus() const {
  auto contents = FileManager::contents(stateFile_);
  if (!contents) return UNAuthorizationStatus::notDetermined;
  // A parse failure falls back to a default Json(), so it takes the same keep-aside path as a
  // wrong shape.
  auto json = parseJsonIfValid(*contents).value_or(Json());
  if (json.is_object() && json.contains(kStatusKey) && json[kStatusKey].is_string()) {
    if (auto status = unAuthorizationStatusFromRawValue(json[kStatusKey].get<std::string>())) {
      return *status;
    }
  }
  keepAside(stateFile_);
  return UNAuthorizationStatus::notDetermined;
}

// The caller must hold mutex_. The in-memory status changes before the write, so a failed write
// still leaves the new status in effect; the writer runs under the lock and must not call back
// into this centre.
void UserNotificationCenter::storeStatusLocked(UNAuthorizationStatus status) {
  status_ = status;
  // Produces e.g. {"authorizationStatus":"denied"}, the form loadStatus reads back.
  std::string text = Json{{kStatusKey, rawValue(status)}}.dump();
  try {
    // Only tz::Error is caught; any other exception leaves this call with status_ already changed
    // and the lock released by its guard.
    writer_(stateFile_, Data(text.begin(), text.end()));
  } catch (const Error& error) {
    // The permission still holds for this run.
    reportFailure("Notification centre", error.localizedDescription());
  }
}

void UserNotificationCenter::setStateWriter(StateFileWriter writer) {
  std::lock_guard lock(mutex_);
  writer_ = std::move(writer);
}

void UserNotificationCenter::setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

std::shared_ptr<UserNotificationCenterDelegate> UserNotificationCenter::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_.lock();
}

// The status is copied under the lock and the completion runs after it is released, so the
// completion may call back into the centre.
void UserNotificationCenter::getNotificationSettings(
    const std::function<void(UNNotificationSettings)>& completion) {
  UNNotificationSettings settings;
  {
    std::lock_guard lock(mutex_);
    settings.authorizationStatus = status_;
  }
  if (completion) completion(settings);
}

void UserNotificationCenter::requestAuthorization(
    UNAuthorizationOptions options,
    std::function<void(bool granted, std::optional<Error>)> completion) {
  bool granted = false;
  {
    std::lock_guard lock(mutex_);
    // Example: from notDetermined, alert|provisional stores provisional and grants without a
    // prompt; a later request with alert alone falls to the last branch and prompts.
    bool quiet = options.contains(UNAuthorizationOptions::provisional);
    // Granted and denied statuses answer at once, with no prompt and no write, whatever the
    // options.
    if (status_ == UNAuthorizationStatus::authorized ||
        status_ == UNAuthorizationStatus::ephemeral) {
      granted = true;
    } else if (status_ == UNAuthorizationStatus::denied) {
      granted = false;
    } else if (quiet) {
      // Provisional permission is granted without asking the user.
      if (status_ == UNAuthorizationStatus::notDetermined) {
        // An already provisional status is not written again.
        storeStatusLocked(UNAuthorizationStatus::provisional);
      }
      granted = true;
    } else {
      // Not determined, or provisional and asking for the full permission.
      ++prompts_;
      // The prompt is counted even when it waits; the completion is parked and not called here,
      // and the status stays unchanged until answerPermissionRequests().
      if (answer_ == PermissionAnswer::wait) {
        waiting_.push_back(std::move(completion));
        return;
      }
      // The stored result makes later requests take the first two branches without prompting.
      granted = answer_ == PermissionAnswer::grant;
      storeStatusLocked(granted ? UNAuthorizationStatus::authorized
                                : UNAuthorizationStatus::denied);
    }
  }
  if (completion) completion(granted, std::nullopt);
}

// The swap takes every parked completion and empties waiting_ under the lock, so completions
// parked during the callbacks wait for the next answer. With nothing waiting the status is not
// written and 0 is returned.
int UserNotificationCenter::answerPermissionRequests(bool granted) {
  std::vector<std::function<void(bool, std::optional<Error>)>> waiting;
  {
    std::lock_guard lock(mutex_);
    waiting.swap(waiting_);
    if (!waiting.empty()) {
      storeStatusLocked(granted ? UNAuthorizationStatus::authorized
                                : UNAuthorizationStatus::denied);
    }
  }
  // Runs outside the lock, so a callback may call back into the centre; each gets the same answer.
  for (auto& completion : waiting) {
    if (completion) completion(granted, std::nullopt);
  }
  return static_cast<int>(waiting.size());
}

// An empty identifier gives code 1; a zero, negative or NaN interval gives code 2, since !(x > 0)
// also rejects NaN. A missing interval is accepted, rejected requests are not stored, and the
// completion runs outside the lock either way.
void UserNotificationCenter::add(const UNNotificationRequest& request,
                                 const std::function<void(std::optional<Error>)>& completion) {
  std::optional<Error> error;
  if (request.identifier.empty()) {
    error = Error::described(kErrorDomain, 1, "A notification request needs an identifier.");
  } else if (request.timeInterval && !(*request.timeInterval > 0)) {
    error = Error::described(kErrorDomain, 2, "The time interval must be greater than 0.");
  } else {
    std::lock_guard lock(mutex_);
    // A request with the identifier of a pending one replaces it.
    std::erase_if(pending_, [&](const auto& p) { return p.identifier == request.identifier; });
    pending_.push_back(request);
  }
  if (completion) completion(error);
}

void UserNotificationCenter::removeAllDeliveredNotifications() {
  std::lock_guard lock(mutex_);
  delivered_.clear();
}

void UserNotificationCenter::removeAllPendingNotificationRequests() {
  std::lock_guard lock(mutex_);
  pending_.clear();
}

// Only counts the call; nothing else is recorded.
void UserNotificationCenter::registerForRemoteNotifications() {
  std::lock_guard lock(mutex_);
  ++remoteRegistrations_;
}

std::vector<UNNotificationRequest> UserNotificationCenter::pendingRequests() const {
  std::lock_guard lock(mutex_);
  return pending_;
}

std::vector<UNNotification> UserNotificationCenter::deliveredNotifications() const {
  std::lock_guard lock(mutex_);
  return delivered_;
}

int UserNotificationCenter::remoteRegistrationCount() const {
  std::lock_guard lock(mutex_);
  return remoteRegistrations_;
}

int UserNotificationCenter::permissionPromptCount() const {
  std::lock_guard lock(mutex_);
  return prompts_;
}

void UserNotificationCenter::setPermissionAnswer(PermissionAnswer answer) {
  std::lock_guard lock(mutex_);
  answer_ = answer;
}

// Parked permission requests are left waiting.
void UserNotificationCenter::setAuthorizationStatus(UNAuthorizationStatus status) {
  std::lock_guard lock(mutex_);
  storeStatusLocked(status);
}

// The notification is recorded before the delegate is asked, so it is listed as delivered even
// when no delegate is alive; then the completion gets empty options.
void UserNotificationCenter::present(
    const UNNotification& notification,
    std::function<void(UNNotificationPresentationOptions)> completion) {
  {
    std::lock_guard lock(mutex_);
    delivered_.push_back(notification);
  }
  // delegate() returns a strong reference taken under the lock, so the delegate lives through the
  // call, which runs without mutex_ held.
  if (auto target = delegate()) {
    target->willPresent(*this, notification, std::move(completion));
  } else if (completion) {
    completion(UNNotificationPresentationOptions{});
  }
}

void UserNotificationCenter::respond(const UNNotificationResponse& response,
                                     std::function<void()> completion) {
  if (auto target = delegate()) {
    target->didReceive(*this, response, std::move(completion));
  } else if (completion) {
    completion();
  }
}

// Nothing happens when no delegate is alive.
void UserNotificationCenter::openSettings(const std::optional<UNNotification>& notification) {
  if (auto target = delegate()) target->openSettings(*this, notification);
}

}  // namespace tz
