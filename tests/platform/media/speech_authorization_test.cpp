/*
 * Tests SpeechAuthorizationCenter on top of a PermissionCenter that stores answers in a JSON file
 * in a temporary folder. The tests check that a prompt happens only when nothing is stored, that
 * the answer comes later through the main queue and persists for a new reader, and that only
 * speech-recognition changes are published. They also check that unreadable files read as
 * notDetermined and that statuses convert to and from their raw strings. CountingPrompter stands
 * in for the user: it answers synchronously with a fixed choice and records which kinds were
 * asked.
 */
#include "media/speech_authorization.h"

#include <gtest/gtest.h>

#include "dispatch/main_queue.h"
#include "system/permission_center.h"
#include "temporary_folder.h"

namespace tz {
namespace {

using Status = SpeechRecognizerAuthorizationStatus;

// Answers every prompt the same way and counts them.
class CountingPrompter : public PermissionPrompter {
 public:
  explicit CountingPrompter(bool allow) : allow_(allow) {}
  void ask(PermissionKind kind, std::function<void(std::optional<bool>)> answer) override {
    asked.push_back(kind);
    // It answers inside ask, so any delay seen by the test comes from the centre, not from the
    // prompter.
    answer(allow_);
  }
  std::vector<PermissionKind> asked;

 private:
  bool allow_;
};

TEST(SpeechAuthorizationTest, AsksThePermissionCentreOnlyWhileNotDetermined) {
  struct Case {
    std::string name;
    std::optional<PermissionStatus> stored;
    bool grants;
    Status expected;
    int prompts;
  };
  // A stored status must win over the prompter's answer; for example, "already denied" has a
  // granting prompter but expects denied with no prompt.
  const std::vector<Case> cases = {
      {"first ask, granted", std::nullopt, true, Status::authorized, 1},
      {"first ask, refused", std::nullopt, false, Status::denied, 1},
      {"already denied", PermissionStatus::denied, true, Status::denied, 0},
      {"restricted", PermissionStatus::restricted, true, Status::restricted, 0},
      {"already authorized", PermissionStatus::authorized, false, Status::authorized, 0},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    // Each case gets a fresh folder and therefore no permission file, so "first ask" starts with
    // nothing stored.
    MainQueueTestScope scope;
    testing::TemporaryFolder folder;
    auto prompter = std::make_shared<CountingPrompter>(testCase.grants);
    auto permissions = std::make_shared<PermissionCenter>(folder / "permissions.json", prompter);
    if (testCase.stored)
      permissions->setStatus(PermissionKind::speechRecognition, *testCase.stored);
    SpeechAuthorizationCenter center(permissions);
    std::vector<Status> published;
    auto subscription = center.statusPublisher().sink([&](Status s) { published.push_back(s); });
    std::optional<Status> answered;
    center.requestAuthorization([&](Status status) { answered = status; });
    // The completion must not run inside requestAuthorization; it is delivered only when the main
    // queue runs.
    EXPECT_FALSE(answered) << "answered on the main queue";
    MainQueue::shared().runUntilIdle();
    EXPECT_EQ(answered, testCase.expected);
    EXPECT_EQ(static_cast<int>(prompter->asked.size()), testCase.prompts);
    for (PermissionKind kind : prompter->asked) {
      EXPECT_EQ(kind, PermissionKind::speechRecognition);
    }
    // The last published status must match the completion's answer.
    EXPECT_EQ(published.back(), testCase.expected);
    // The centre's file keeps the answer for the next run.
    SpeechAuthorizationCenter reread(
        std::make_shared<PermissionCenter>(folder / "permissions.json"));
    EXPECT_EQ(reread.authorizationStatus(), testCase.expected);
  }
}

TEST(SpeechAuthorizationTest, FollowsAnswersChangedOnTheSettingsPage) {
  MainQueueTestScope scope;
  testing::TemporaryFolder folder;
  auto permissions = std::make_shared<PermissionCenter>(folder / "permissions.json");
  SpeechAuthorizationCenter center(permissions);
  std::vector<Status> published;
  auto subscription = center.statusPublisher().sink([&](Status s) { published.push_back(s); });
  permissions->setStatus(PermissionKind::speechRecognition, PermissionStatus::authorized);
  permissions->setStatus(PermissionKind::microphone, PermissionStatus::denied);
  permissions->setStatus(PermissionKind::speechRecognition, PermissionStatus::denied);
  // The first entry is the status current when the sink was attached. The microphone change must
  // add nothing between the two speech changes.
  EXPECT_EQ(published,
            (std::vector<Status>{Status::notDetermined, Status::authorized, Status::denied}))
      << "other kinds are not speech answers";
  EXPECT_EQ(center.authorizationStatus(), Status::denied);
}

TEST(SpeechAuthorizationTest, WithoutAWayToAskYetTheRequestWaitsAndStaysNotDetermined) {
  MainQueueTestScope scope;
  testing::TemporaryFolder folder;
  // The PermissionCenter has no prompter, so there is no one to answer the request.
  SpeechAuthorizationCenter center(std::make_shared<PermissionCenter>(folder / "permissions.json"));
  std::optional<Status> answered;
  center.requestAuthorization([&](Status status) { answered = status; });
  MainQueue::shared().runUntilIdle();
  // Even after the queue drains, the request stays unanswered rather than being reported as
  // denied.
  EXPECT_EQ(answered, std::nullopt);
  EXPECT_EQ(center.authorizationStatus(), Status::notDetermined);
}

TEST(SpeechAuthorizationTest, AnUnreadablePermissionFileIsNotDetermined) {
  testing::TemporaryFolder folder;
  // The cases are an empty file, a truncated object, a non-object, a non-string value and an
  // unknown string.
  for (const char* contents :
       {"", "{", "[]", "{\"speech-recognition\": 3}", "{\"speech-recognition\": \"maybe\"}"}) {
    SCOPED_TRACE(contents);
    const auto file = folder.write("permissions.json", contents);
    SpeechAuthorizationCenter center(std::make_shared<PermissionCenter>(file));
    EXPECT_EQ(center.authorizationStatus(), Status::notDetermined);
  }
}

TEST(SpeechAuthorizationTest, EveryStatusReadsBackFromItsRawValue) {
  using Status = SpeechRecognizerAuthorizationStatus;
  const std::pair<Status, std::string> statuses[] = {
      {Status::notDetermined, "notDetermined"},
      {Status::denied, "denied"},
      {Status::restricted, "restricted"},
      {Status::authorized, "authorized"},
  };
  for (const auto& [status, text] : statuses) {
    EXPECT_EQ(rawValue(status), text);
    EXPECT_EQ(speechStatusFromRawValue(text), status) << text;
  }
  // Parsing is exact: a different case, a hyphenated form or an unknown word gives nullopt.
  for (const char* text : {"", "Denied", "not-determined", "limited"}) {
    EXPECT_EQ(speechStatusFromRawValue(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace tz
