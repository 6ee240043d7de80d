/*
 * Drives notificationRequestThroughPermissionCenter with a real PermissionCenter and
 * UserNotificationCenter, both stored in a temporary folder, for three outcomes of the permission
 * prompt. For each case it checks the value passed to the completion, the client's authorization
 * status, the permission centre's notification status and how many system prompts the notification
 * centre showed. Each case runs with its own queue scope and folder, so no state is shared between
 * cases.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "app/notifications/notifications_client.h"
#include "dispatch/main_queue.h"
#include "foundation/user_defaults.h"
#include "shell/onboarding/onboarding_services.h"
#include "temporary_folder.h"

namespace tz::testing {
namespace {

// The live notification request: the permission centre's prompt decides what
// the notification centre and the client then record.
TEST(NotificationRequestTest, ThePermissionCentresAnswerReachesTheClient) {
  using Status = NotificationsClient::AuthorizationStatus;
  const struct {
    const char* prompt;  // "allow", "deny" or "nobody" (no one at the window)
    bool granted;
    Status client;
    PermissionStatus permission;
    int systemPrompts;
  } cases[] = {
      {"allow", true, Status::authorized, PermissionStatus::authorized, 1},
      {"deny", false, Status::denied, PermissionStatus::denied, 1},
      {"nobody", false, Status::notDetermined, PermissionStatus::notDetermined, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prompt);
    MainQueueTestScope queue;
    TemporaryFolder folder;
    // "nobody" uses a prompter with no one to answer; the other two cases use a fixed prompter
    // that answers allow or deny.
    std::shared_ptr<PermissionPrompter> prompter =
        std::string(c.prompt) == "nobody"
            ? std::shared_ptr<PermissionPrompter>(std::make_shared<UnattendedPermissionPrompter>())
            : std::make_shared<FixedPermissionPrompter>(std::string(c.prompt) == "allow");
    auto permissions =
        std::make_shared<PermissionCenter>(folder.path() / "permissions.json", prompter);
    auto center = std::make_shared<UserNotificationCenter>(
        folder.path() / "notifications.json", UserNotificationCenter::PermissionAnswer::wait);
    const NotificationsClient client = NotificationsClient::live(UserDefaults::inMemory(), center);
    const auto request =
        notificationRequestThroughPermissionCenter(permissions, center, client.authorize);

    std::optional<bool> answer;
    // The completion only records its argument; running the queue afterwards delivers answers that
    // arrive asynchronously.
    request(UNAuthorizationOptions{7}, [&answer](bool granted) { answer = granted; });
    MainQueue::shared().runUntilIdle();

    // Comparing the optional with a bool needs the completion to have run, so even "nobody" must
    // call back, with false.
    EXPECT_EQ(answer, c.granted);
    EXPECT_EQ(client.authorizationStatus(), c.client);
    EXPECT_EQ(permissions->status(PermissionKind::notifications), c.permission);
    // The system prompt is counted only when the permission centre's prompt was answered; with
    // nobody there it never appears.
    EXPECT_EQ(center->permissionPromptCount(), c.systemPrompts);
  }
}

}  // namespace
}  // namespace tz::testing
