#include "media/speech_authorization.h"

#include <gtest/gtest.h>

#include "dispatch/main_queue.h"
#include "temporary_folder.h"

namespace tz {
namespace {

using Status = SpeechRecognizerAuthorizationStatus;

TEST(SpeechAuthorizationTest, AsksOnlyWhileNotDeterminedAndKeepsTheAnswer) {
  struct Case {
    std::string name;
    std::optional<Status> stored;
    bool grants;
    Status expected;
    int prompts;
  };
  const std::vector<Case> cases = {
      {"first ask, granted", std::nullopt, true, Status::authorized, 1},
      {"first ask, refused", std::nullopt, false, Status::denied, 1},
      {"already denied", Status::denied, true, Status::denied, 0},
      {"restricted", Status::restricted, true, Status::restricted, 0},
      {"already authorized", Status::authorized, false, Status::authorized, 0},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    MainQueueTestScope scope;
    testing::TemporaryFolder folder;
    auto store = std::make_shared<FileSpeechAuthorizationStore>(folder / "p" / "speech.json");
    if (testCase.stored) store->setStatus(*testCase.stored);
    int prompts = 0;
    SpeechAuthorizationCenter center(store, [&](std::function<void(bool)> answer) {
      ++prompts;
      answer(testCase.grants);
    });
    std::vector<Status> published;
    auto subscription = center.statusPublisher().sink([&](Status s) { published.push_back(s); });
    std::optional<Status> answered;
    center.requestAuthorization([&](Status status) { answered = status; });
    EXPECT_FALSE(answered) << "answered on the main queue";
    MainQueue::shared().runUntilIdle();
    EXPECT_EQ(answered, testCase.expected);
    EXPECT_EQ(prompts, testCase.prompts);
    EXPECT_EQ(published.back(), testCase.expected);
    // A new centre over the same file knows the answer.
    FileSpeechAuthorizationStore reread(folder / "p" / "speech.json");
    EXPECT_EQ(reread.status(), testCase.expected);
  }
}

TEST(SpeechAuthorizationTest, AnUnreadableFileIsNotDetermined) {
  testing::TemporaryFolder folder;
  for (const char* contents : {"", "{", "[]", "{\"status\": 3}", "{\"status\": \"maybe\"}"}) {
    SCOPED_TRACE(contents);
    FileSpeechAuthorizationStore store(folder.write("speech.json", contents));
    EXPECT_EQ(store.status(), Status::notDetermined);
  }
}

}  // namespace
}  // namespace tz
