/*
 * Tests the notification center's permission flow, request bookkeeping and delegate hand-off
 * against a state file in a throwaway folder. Each center is built on the JSON state file in the
 * fixture's folder, optionally with a scripted answer for the permission prompt. A second center
 * built on the same file checks what was persisted. Permission results, add outcomes and
 * presentation options all arrive through callbacks. The tests expect these to fire before the
 * call returns, unless the answer is set to wait or a delegate holds the completion.
 */
#include "system/user_notification_center.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "foundation/data.h"
#include "foundation/error.h"
#include "system/user_notifications.h"

namespace tz {
namespace {

using Answer = UserNotificationCenter::PermissionAnswer;
using Status = UNAuthorizationStatus;

// Gives each test its own empty folder, so a state file from one test or run cannot seed another;
// the destructor removes the folder and everything in it.
class UserNotificationCenterTest : public ::testing::Test {
 protected:
  UserNotificationCenterTest() {
    std::random_device random;
    // Two random numbers in the folder name make a clash between test runs sharing the temp
    // directory unlikely.
    folder = std::filesystem::temp_directory_path() /
             ("tz-center-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(folder);
  }
  ~UserNotificationCenterTest() override { std::filesystem::remove_all(folder); }
  std::filesystem::path stateFile() const { return folder / "center.json"; }
  // Starts from denied and relies on the callback running before getNotificationSettings returns;
  // if it did not, every check made through this helper would see denied.
  static Status statusOf(UserNotificationCenter& center) {
    Status status = Status::denied;
    center.getNotificationSettings(
        [&](UNNotificationSettings s) { status = s.authorizationStatus; });
    return status;
  }

  std::filesystem::path folder;
};

TEST_F(UserNotificationCenterTest, PermissionRequestsFollowTheStatusAndTheUsersAnswer) {
  UNAuthorizationOptions full{UNAuthorizationOptions::alert | UNAuthorizationOptions::badge |
                              UNAuthorizationOptions::sound};
  UNAuthorizationOptions quiet{UNAuthorizationOptions::alert | UNAuthorizationOptions::provisional};
  // initial is set before the request (nullopt leaves the fresh notDetermined status), answer is
  // what the scripted prompt would say, and prompts is how many times the user must really have
  // been asked.
  struct Case {
    const char* what;
    std::optional<Status> initial;
    UNAuthorizationOptions options;
    Answer answer;
    bool granted;
    Status after;
    int prompts;
  };
  // Rows with zero prompts show the answer is ignored once a decision exists: "already denied"
  // with a grant answer still yields false. Provisional options are granted without a prompt, but
  // asking for full options from provisional prompts once and ends authorized.
  std::vector<Case> cases = {
      {"first request, user grants", std::nullopt, full, Answer::grant, true, Status::authorized,
       1},
      {"first request, user denies", std::nullopt, full, Answer::deny, false, Status::denied, 1},
      {"already authorized", Status::authorized, full, Answer::deny, true, Status::authorized, 0},
      {"already denied", Status::denied, full, Answer::grant, false, Status::denied, 0},
      {"provisional without asking", std::nullopt, quiet, Answer::deny, true, Status::provisional,
       0},
      {"provisional, then full", Status::provisional, full, Answer::grant, true, Status::authorized,
       1},
      {"ephemeral counts as granted", Status::ephemeral, full, Answer::deny, true,
       Status::ephemeral, 0},
  };
  for (const auto& c : cases) {
    // Without this, the previous row's saved status would be loaded by the new center and change
    // the starting point.
    std::filesystem::remove(stateFile());
    UserNotificationCenter center(stateFile(), c.answer);
    if (c.initial) center.setAuthorizationStatus(*c.initial);
    std::optional<bool> granted;
    center.requestAuthorization(c.options, [&](bool g, std::optional<Error> error) {
      granted = g;
      EXPECT_FALSE(error.has_value()) << c.what;
    });
    // Checked right after the call, so the completion must have run synchronously; an unset
    // optional fails against the expected bool.
    EXPECT_EQ(granted, c.granted) << c.what;
    EXPECT_EQ(statusOf(center), c.after) << c.what;
    EXPECT_EQ(center.permissionPromptCount(), c.prompts) << c.what;
    // The system remembers the permission across a restart.
    UserNotificationCenter restarted(stateFile());
    // The restarted center has no scripted answer, so it can only report what the first center
    // wrote.
    EXPECT_EQ(statusOf(restarted), c.after) << c.what;
  }
}

// With Answer::wait the completions are queued, not called. answerPermissionRequests settles every
// queued one with the same answer, returns how many it settled and records the status. A second
// call finds none and leaves denied in place even when passed true.
TEST_F(UserNotificationCenterTest, AWaitingRequestIsAnsweredLater) {
  UserNotificationCenter center(stateFile(), Answer::wait);
  std::vector<bool> answers;
  auto record = [&](bool granted, std::optional<Error>) { answers.push_back(granted); };
  center.requestAuthorization({UNAuthorizationOptions::alert}, record);
  center.requestAuthorization({UNAuthorizationOptions::alert}, record);
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(statusOf(center), Status::notDetermined);
  EXPECT_EQ(center.answerPermissionRequests(false), 2);
  EXPECT_EQ(answers, (std::vector<bool>{false, false}));
  EXPECT_EQ(statusOf(center), Status::denied);
  EXPECT_EQ(center.answerPermissionRequests(true), 0) << "nothing is waiting any more";
  EXPECT_EQ(statusOf(center), Status::denied);
}

// The permission is written through the writer the app gives (which reports
// a failure); a failed write keeps it for the run, and the next answer is
// written again.
TEST_F(UserNotificationCenterTest, ThePermissionGoesThroughTheGivenWriterAndHoldsWhenItFails) {
  // The writer gets the serialized state and, while full is true, throws before touching the disk.
  // The grant must still reach the caller and the in-memory status must still be authorized.
  UserNotificationCenter center(stateFile(), Answer::grant);
  std::vector<std::string> written;
  bool full = true;
  center.setStateWriter([&](const std::filesystem::path& file, const Data& data) {
    written.push_back(stringFromData(data));
    if (full) throw Error::described("Foundation.FileManager", 28, "No space left on device");
    std::ofstream(file) << stringFromData(data);
  });
  std::optional<bool> granted;
  center.requestAuthorization({UNAuthorizationOptions::alert},
                              [&](bool answer, std::optional<Error>) { granted = answer; });
  EXPECT_EQ(granted, true);
  EXPECT_EQ(statusOf(center), Status::authorized);
  ASSERT_EQ(written.size(), 1u);
  // The throw happened before the ofstream, so nothing reached the disk.
  EXPECT_FALSE(std::filesystem::exists(stateFile()));
  full = false;
  // The failed write is not retried on its own; this next status change goes through the writer
  // again and, now that it succeeds, the restarted center reads denied.
  center.setAuthorizationStatus(Status::denied);
  ASSERT_EQ(written.size(), 2u);
  UserNotificationCenter restarted(stateFile());
  EXPECT_EQ(statusOf(restarted), Status::denied);
}

// The three contents are text that is not JSON, an object whose status text is not one of the raw
// values, and valid JSON of the wrong shape. In each case the center starts notDetermined and
// moves the bytes unchanged to center.json.corrupt. The old copy is removed first so each pass
// checks its own.
TEST_F(UserNotificationCenterTest, AnUnreadableStateFileIsKeptAside) {
  for (std::string contents : {"not json", "{\"authorizationStatus\":\"granted\"}", "[]"}) {
    std::filesystem::remove(folder / "center.json.corrupt");
    std::ofstream(stateFile()) << contents;
    UserNotificationCenter center(stateFile());
    EXPECT_EQ(statusOf(center), Status::notDetermined) << contents;
    std::ifstream aside(folder / "center.json.corrupt");
    std::string kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, contents);
  }
}

// Of five adds, only the empty identifier and the "c" request with 0.0 where "a" had 60.0 are
// refused. The second "a" replaces the first, and the replacement ends up after "b", which is why
// "b" is pending[0].
TEST_F(UserNotificationCenterTest, KeepsRequestsAndRefusesInvalidOnes) {
  UserNotificationCenter center(stateFile());
  std::vector<std::optional<Error>> results;
  auto record = [&](std::optional<Error> error) { results.push_back(error); };
  center.add({"a", {"Title", "Body", 1, {}}, 60.0}, record);
  center.add({"b", {}, std::nullopt}, record);
  center.add({"a", {"New", "", std::nullopt, {}}, 5.0}, record);
  center.add({"", {}, std::nullopt}, record);
  center.add({"c", {}, 0.0}, record);
  ASSERT_EQ(results.size(), 5u);
  EXPECT_FALSE(results[0] || results[1] || results[2]);
  EXPECT_TRUE(results[3].has_value());
  EXPECT_TRUE(results[4].has_value());
  auto pending = center.pendingRequests();
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].identifier, "b");
  EXPECT_EQ(pending[1].content.title, "New") << "the same identifier replaces the request";

  // present without a completion still records the notification as delivered; the two remove calls
  // clear the delivered and pending lists separately.
  center.present({Date::fromReferenceDate(1), pending[0]});
  EXPECT_EQ(center.deliveredNotifications().size(), 1u);
  center.removeAllDeliveredNotifications();
  center.removeAllPendingNotificationRequests();
  EXPECT_TRUE(center.deliveredNotifications().empty());
  EXPECT_TRUE(center.pendingRequests().empty());
}

// Records every event and keeps only the latest completion handlers without calling them, so the
// test decides when the system's handler fires.
class RecordingDelegate : public UserNotificationCenterDelegate {
 public:
  void willPresent(UserNotificationCenter&, const UNNotification& notification,
                   std::function<void(UNNotificationPresentationOptions)> completion) override {
    presented.push_back(notification);
    presentCompletion = std::move(completion);
  }
  void didReceive(UserNotificationCenter&, const UNNotificationResponse& response,
                  std::function<void()> completion) override {
    received.push_back(response);
    receiveCompletion = std::move(completion);
  }
  void openSettings(UserNotificationCenter&,
                    const std::optional<UNNotification>& notification) override {
    settingsOpened.push_back(notification);
  }

  std::vector<UNNotification> presented;
  std::vector<UNNotificationResponse> received;
  std::vector<std::optional<UNNotification>> settingsOpened;
  std::function<void(UNNotificationPresentationOptions)> presentCompletion;
  std::function<void()> receiveCompletion;
};

// Without a delegate, present and respond call their handlers at once, with empty presentation
// options. Once a delegate is set, the center passes the handlers on and calls none itself. They
// fire only when the delegate calls them, with whatever options it chose.
TEST_F(UserNotificationCenterTest, EventsReachTheDelegateWithTheSystemsHandlersUncalled) {
  UserNotificationCenter center(stateFile());
  UNNotification notification{Date::fromReferenceDate(5), {"req-1", {}, std::nullopt}};

  // Without a delegate the system's handlers get their defaults at once.
  std::optional<UNNotificationPresentationOptions> shown;
  int handled = 0;
  center.present(notification, [&](UNNotificationPresentationOptions o) { shown = o; });
  center.respond({notification}, [&] { ++handled; });
  EXPECT_EQ(shown, UNNotificationPresentationOptions{});
  EXPECT_EQ(handled, 1);

  auto delegate = std::make_shared<RecordingDelegate>();
  center.setDelegate(delegate);
  shown.reset();
  center.present(notification, [&](UNNotificationPresentationOptions o) { shown = o; });
  center.respond({notification}, [&] { ++handled; });
  // openSettings takes no completion; the nullopt is forwarded to the delegate unchanged.
  center.openSettings(std::nullopt);
  ASSERT_EQ(delegate->presented.size(), 1u);
  ASSERT_EQ(delegate->received.size(), 1u);
  EXPECT_EQ(delegate->received[0].notification.request.identifier, "req-1");
  EXPECT_EQ(delegate->settingsOpened, (std::vector<std::optional<UNNotification>>{std::nullopt}));
  // handled is still 1 from the first respond, proving the center made no default call while the
  // delegate held the handler.
  EXPECT_FALSE(shown.has_value());
  EXPECT_EQ(handled, 1);
  // Calling the stored completions is what finally delivers the banner option and raises handled
  // to 2.
  delegate->presentCompletion({UNNotificationPresentationOptions::banner});
  delegate->receiveCompletion();
  EXPECT_EQ(shown, UNNotificationPresentationOptions{UNNotificationPresentationOptions::banner});
  EXPECT_EQ(handled, 2);

  // The delegate is held weakly.
  delegate.reset();
  // The test's shared_ptr was the only owner, so delegate() returns null rather than keeping the
  // object alive.
  EXPECT_EQ(center.delegate(), nullptr);
}

// rawValue gives each enumerator's name as text and unAuthorizationStatusFromRawValue reads it
// back. Matching is exact, so a capital letter, a hyphenated spelling, a trailing newline and the
// empty string all give nullopt.
TEST(UNAuthorizationStatusTest, EveryStatusReadsBackFromItsRawValue) {
  const std::pair<UNAuthorizationStatus, std::string_view> statuses[] = {
      {UNAuthorizationStatus::notDetermined, "notDetermined"},
      {UNAuthorizationStatus::denied, "denied"},
      {UNAuthorizationStatus::authorized, "authorized"},
      {UNAuthorizationStatus::provisional, "provisional"},
      {UNAuthorizationStatus::ephemeral, "ephemeral"},
  };
  for (const auto& [status, text] : statuses) {
    EXPECT_EQ(rawValue(status), text);
    EXPECT_EQ(unAuthorizationStatusFromRawValue(text), status) << text;
  }
  for (std::string_view text : {"", "Authorized", "not-determined", "ephemeral\n"}) {
    EXPECT_EQ(unAuthorizationStatusFromRawValue(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace tz
