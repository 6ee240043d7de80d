/*
 * Checks what a press on the input bar's microphone does with the microphone and speech
 * recognition permissions, using the fixture's fake permission store, prompter and URL opener. A
 * press asks only for what is still undecided, microphone first. It shows a "No Access" alert for
 * a refusal already on record and records one haptic. It turns the bar's indicator from
 * "speech-not-ready" to "speech-ready" in the cases where both permissions end up granted. The
 * alert's buttons open the app's settings or nothing, and the first microphone answer is logged as
 * an event.
 */
#include <gtest/gtest.h>

#include "chat_input_fixture.h"

namespace tz {
namespace {

using testing::require;
using Kind = PermissionKind;
using Status = PermissionStatus;

class SpeechPermissionTest : public testing::ChatInputTest {
 protected:
  // Taps the centre of the microphone's frame and runs the main queue until idle so the permission
  // callbacks finish. It then updates the graph so the checks see the alert and any indicator
  // change.
  void press(ui::ViewGraph& graph) {
    ui::TouchDriver(graph).tap(
        require(ui::findIdentifier(graph, "input-microphone"), "microphone").frame.center());
    MainQueue::shared().runUntilIdle();
    graph.updateIfNeeded();
  }
};

TEST_F(SpeechPermissionTest, APressAsksForWhatIsMissingAndExplainsRefusals) {
  struct Case {
    std::string name;
    Status mic;
    Status speech;
    // A kind missing from answers is not expected to be asked at all.
    std::map<Kind, bool> answers;  // what the user answers when asked
    std::vector<Kind> asked;
    std::optional<std::string> alert;
    bool readyAfter;
  };
  const std::string micMessage = "Please allow access to Microphone";
  const std::string speechMessage = "Please allow access to Speech Recognition";
  // A microphone refused when asked stops the press before speech is asked. A speech refusal given
  // when asked shows no alert; only a refusal already on record does. A restricted microphone
  // shows its alert, but restricted speech shows none.
  const Case cases[] = {
      {"first use, both granted",
       Status::notDetermined,
       Status::notDetermined,
       {{Kind::microphone, true}, {Kind::speechRecognition, true}},
       {Kind::microphone, Kind::speechRecognition},
       std::nullopt,
       true},
      {"microphone refused when asked",
       Status::notDetermined,
       Status::notDetermined,
       {{Kind::microphone, false}},
       {Kind::microphone},
       micMessage,
       false},
      {"speech refused when asked",
       Status::notDetermined,
       Status::notDetermined,
       {{Kind::microphone, true}, {Kind::speechRecognition, false}},
       {Kind::microphone, Kind::speechRecognition},
       std::nullopt,
       false},
      {"microphone allowed, speech undecided",
       Status::authorized,
       Status::notDetermined,
       {{Kind::speechRecognition, true}},
       {Kind::speechRecognition},
       std::nullopt,
       true},
      {"microphone denied, speech allowed",
       Status::denied,
       Status::authorized,
       {},
       {},
       micMessage,
       false},
      {"microphone restricted, speech undecided",
       Status::restricted,
       Status::notDetermined,
       {},
       {},
       micMessage,
       false},
      {"speech denied", Status::authorized, Status::denied, {}, {}, speechMessage, false},
      {"speech restricted", Status::authorized, Status::restricted, {}, {}, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Dismiss any alert left by the previous case, so presentedAlert reflects this press alone.
    if (root->presentedViewController()) root->dismiss(false);
    MainQueue::shared().advance(1);
    permissions->setStatus(Kind::microphone, c.mic);
    permissions->setStatus(Kind::speechRecognition, c.speech);
    prompter->answers = c.answers;
    prompter->asked.clear();
    HapticLog::shared().clear();
    ui::ViewGraph graph(bar(), {390, 200}, {});
    // Every bar starts not ready before any press, whatever the statuses.
    ASSERT_TRUE(ui::findIdentifier(graph, "speech-not-ready"));

    press(graph);
    EXPECT_EQ(prompter->asked, c.asked);
    // One haptic per press, even when two prompts were shown.
    EXPECT_EQ(HapticLog::shared().records().size(), 1u) << "one haptic per press";
    auto alert = presentedAlert();
    if (c.alert) {
      ASSERT_TRUE(alert);
      EXPECT_EQ(alert->alertTitle(), "No Access");
      EXPECT_EQ(alert->message(), *c.alert);
    } else {
      EXPECT_FALSE(alert);
    }
    // The ready indicator is checked only after the queue clock moves on and the graph updates.
    MainQueue::shared().advance(1);
    graph.updateIfNeeded();
    EXPECT_EQ(ui::findIdentifier(graph, "speech-ready") != nullptr, c.readyAfter);
    // The permission flow never reports a message action.
    EXPECT_TRUE(actions.empty());
  }
}

TEST_F(SpeechPermissionTest, ARefusedButtonShowsItsAlertAtEveryPressWithoutAskingAgain) {
  permissions->setStatus(Kind::microphone, Status::denied);
  ui::ViewGraph graph(bar(), {390, 200}, {});
  // Two rounds show that the alert comes back after Cancel and that a denied microphone is never
  // prompted again.
  for (int round = 0; round < 2; ++round) {
    press(graph);
    ASSERT_TRUE(presentedAlert());
    dismissAlert("Cancel");
  }
  EXPECT_TRUE(prompter->asked.empty());
  EXPECT_TRUE(opener->opened.empty()) << "cancel opens nothing";
}

TEST_F(SpeechPermissionTest, SettingsInEitherAlertOpensTheAppsPermissionSettings) {
  struct Case {
    std::string name;
    Status mic;
    Status speech;
  };
  const Case cases[] = {{"microphone", Status::denied, Status::notDetermined},
                        {"speech", Status::authorized, Status::denied}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    opener->opened.clear();
    permissions->setStatus(Kind::microphone, c.mic);
    permissions->setStatus(Kind::speechRecognition, c.speech);
    ui::ViewGraph graph(bar(), {390, 200}, {});
    press(graph);
    dismissAlert("Settings");
    // Either alert's Settings button opens the settings URL exactly once.
    ASSERT_EQ(opener->opened.size(), 1u);
    EXPECT_EQ(opener->opened[0].absoluteString(), UIApplicationOpenSettingsURLString);
  }
}

TEST_F(SpeechPermissionTest, TheFirstMicrophoneAnswerIsLoggedOnce) {
  prompter->answers = {{Kind::microphone, true}, {Kind::speechRecognition, false}};
  ui::ViewGraph graph(bar(), {390, 200}, {});
  press(graph);
  press(graph);
  // After the first press the microphone is already granted, so the second press asks nothing
  // about it and the event is logged once.
  EXPECT_EQ(eventNames(), std::vector<std::string>{"Mic Permision"});
}

}  // namespace
}  // namespace tz
