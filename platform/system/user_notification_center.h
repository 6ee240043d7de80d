#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "foundation/error.h"
#include "system/state_file.h"
#include "system/user_notifications.h"

namespace tz {

class UserNotificationCenter;

// Receives what the notification centre reports about the app's notifications.
// Called on the thread the centre reports on.
class UserNotificationCenterDelegate {
 public:
  virtual ~UserNotificationCenterDelegate() = default;
  virtual void willPresent(UserNotificationCenter& center, const UNNotification& notification,
                           std::function<void(UNNotificationPresentationOptions)> completion) = 0;
  virtual void didReceive(UserNotificationCenter& center, const UNNotificationResponse& response,
                          std::function<void()> completion) = 0;
  virtual void openSettings(UserNotificationCenter& center,
                            const std::optional<UNNotification>& notification) = 0;
};

// The system's notification centre for this app. The permission lives in a
// small JSON file, so it outlasts the process as the system's would. How the
// user answers a permission request is configurable: grant, deny, or wait for
// an answer given later through answerPermissionRequests(). Requests and
// deliveries are kept in memory. Completions run on the calling thread (or
// the answering one); callers that need the main queue hop there themselves.
class UserNotificationCenter {
 public:
  enum class PermissionAnswer { grant, deny, wait };
  // The setting that picks the answer of the shared centre: "grant" (the
  // default), "deny" or "wait".
  static constexpr const char* kPermissionAnswerSetting = "TEZMO_NOTIFICATION_PERMISSION_ANSWER";
  static constexpr const char* kErrorDomain = "UNErrorDomain";

  explicit UserNotificationCenter(std::filesystem::path stateFile,
                                  PermissionAnswer answer = PermissionAnswer::grant);
  // The process's centre, over "<data root>/notification-center.json".
  static std::shared_ptr<UserNotificationCenter> current();

  // Writes the state file from now on; a failed write keeps the permission
  // for this run and is also the writer's to report.
  void setStateWriter(StateFileWriter writer);

  void setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate);
  std::shared_ptr<UserNotificationCenterDelegate> delegate() const;

  // --- the app's side
  void getNotificationSettings(const std::function<void(UNNotificationSettings)>& completion);
  // An undetermined permission is asked for (provisional is granted without
  // asking); a decided one answers at once without asking again.
  void requestAuthorization(UNAuthorizationOptions options,
                            std::function<void(bool granted, std::optional<Error>)> completion);
  void add(const UNNotificationRequest& request,
           const std::function<void(std::optional<Error>)>& completion);
  void removeAllDeliveredNotifications();
  void removeAllPendingNotificationRequests();
  void registerForRemoteNotifications();

  std::vector<UNNotificationRequest> pendingRequests() const;
  std::vector<UNNotification> deliveredNotifications() const;
  int remoteRegistrationCount() const;
  // How many permission requests were shown to the user.
  int permissionPromptCount() const;

  // --- the system's and the user's side (the desktop, tests, demos)
  void setPermissionAnswer(PermissionAnswer answer);
  // Answers the requests waiting for the user; returns how many there were.
  int answerPermissionRequests(bool granted);
  // The user changes the permission in the system settings.
  void setAuthorizationStatus(UNAuthorizationStatus status);
  // A notification arrives while the app is in front: asks the delegate how
  // to show it, and records it as delivered.
  void present(const UNNotification& notification,
               std::function<void(UNNotificationPresentationOptions)> completion = {});
  // The user opens a notification or acts on it.
  void respond(const UNNotificationResponse& response, std::function<void()> completion = {});
  // The user asks for the app's notification settings.
  void openSettings(const std::optional<UNNotification>& notification);

 private:
  UNAuthorizationStatus loadStatus() const;
  void storeStatusLocked(UNAuthorizationStatus status);

  std::filesystem::path stateFile_;
  mutable std::mutex mutex_;
  StateFileWriter writer_ = directStateFileWriter();
  PermissionAnswer answer_;
  UNAuthorizationStatus status_;
  std::weak_ptr<UserNotificationCenterDelegate> delegate_;
  std::vector<std::function<void(bool, std::optional<Error>)>> waiting_;
  std::vector<UNNotificationRequest> pending_;
  std::vector<UNNotification> delivered_;
  int remoteRegistrations_ = 0;
  int prompts_ = 0;
};

}  // namespace tz
