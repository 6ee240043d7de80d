/*
 * Tests hold-to-dictate on the chat input bar. Pressing the microphone starts the audio input and
 * the shared record session. Dragging up about 50 points cancels, and lifting the finger logs one
 * "Message Text Recorded" event. A language without a speech model shows an alert instead of
 * recording. DictationTest grants both permissions and has recorder.makeInput return whatever
 * `input` holds when a recording starts, so a test that swaps `input` before pressing changes what
 * the microphone delivers. SpokenDictationTest feeds a synthesized spoken WAV through
 * SignallingInput and waits on its `finished` flag before it lifts the finger.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <iostream>
#include <optional>

#include "chat/input/message_speech_record_button.h"
#include "chat_input_fixture.h"
#include "media/fake_audio_input.h"
#include "media/main_queue_waiting.h"
#include "tests/platform/media/spoken_audio.h"
#include "utils/swiftui/first_appear.h"

namespace tz {
namespace {

using testing::require;

// Passes another input through and tells when it has delivered everything.
class SignallingInput : public AudioInputSource {
 public:
  explicit SignallingInput(std::shared_ptr<AudioInputSource> inner) : inner_(std::move(inner)) {}
  AudioFormat format() const override { return inner_->format(); }
  // The caller's ended callback runs first, then `finished` is set. The empty task posted last
  // lets a drain loop that is waiting on the main queue wake and check the flag again.
  void start(Deliver deliver, std::function<void()> ended) override {
    inner_->start(std::move(deliver), [this, ended] {
      if (ended) ended();
      finished = true;
      MainQueue::shared().async([] {});  // wakes the test's drain
    });
  }
  void stop() override { inner_->stop(); }

  // Atomic because the test's drain loop polls it while the input's ended callback sets it.
  std::atomic<bool> finished{false};

 private:
  std::shared_ptr<AudioInputSource> inner_;
};

class DictationTest : public testing::ChatInputTest {
 protected:
  // With both permissions granted in advance, no press ever reaches the scripted prompter.
  DictationTest() {
    permissions->setStatus(PermissionKind::microphone, PermissionStatus::authorized);
    permissions->setStatus(PermissionKind::speechRecognition, PermissionStatus::authorized);
    // The lambda reads `input` each time it is called, so the reassignments in NoMicrophone… and
    // in speak() take effect.
    mutableServices->recorder.makeInput = [this] { return input; };
    mutableServices->recorder.recognitionEnded = [this] { ++recognitionsEnded; };
  }

  // Goes through require, so a bar whose dictation is not ready throws here instead of returning a
  // point.
  Point microphone(const ui::ViewGraph& graph) {
    return require(ui::findIdentifier(graph, "speech-ready"), "ready microphone").frame.center();
  }
  void settle(ui::ViewGraph& graph) {
    MainQueue::shared().runUntilIdle();
    graph.updateIfNeeded();
  }
  // The disc's scale: 1.5 while recording, 1 otherwise, times its breathing
  // (1.1 while recording or cancelling).
  static double discScale(const ui::ViewGraph& graph) {
    double scale = 1;
    // Scales on nested nodes multiply. A recording disc whose state scale is 1.5 and whose
    // breathing scale is 1.1 yields 1.65.
    forEachNode(require(ui::findIdentifier(graph, "speech-disc"), "disc"),
                [&](const ui::Node& node) { scale *= node.effects.scale.width; });
    return scale;
  }
  std::string text(const ui::ViewGraph& graph) {
    return ui::contentOf<ui::TextInputContent>(require(ui::findType(graph, "TextEditor"), "editor"))
        .text;
  }
  int recordedEvents() const {
    const auto names = eventNames();
    return static_cast<int>(std::count(names.begin(), names.end(), "Message Text Recorded"));
  }

  // A silent fake microphone at 16 kHz mono, used unless a test replaces it.
  std::shared_ptr<AudioInputSource> input = std::make_shared<FakeAudioInput>(AudioFormat{16000, 1});
  int recognitionsEnded = 0;
};

// A box that fades in as the microphone button first appears, in the same
// update.
struct BoxBesideTheMicrophone {
  ui::View body(ui::Context& context) const {
    // The state starts false, so the box's opacity goes from 0 to 1 in the same update in which
    // the record button first appears.
    const ui::State<bool> shown = context.state(false);
    const ui::View box = ui::View(ui::Rectangle())
                             .frame(20.0, 20.0)
                             .opacity(*shown ? 1.0 : 0.0)
                             .accessibilityIdentifier("fading-box");
    return ui::VStack(
        ui::HorizontalAlignment::center, 0.0,
        {onFirstAppear(box, [shown] { shown.set(true); }), ui::View(MessageSpeechRecordButton{})});
  }
};

TEST_F(DictationTest, TheMicrophoneAppearingAnimatesNothingElseForEver) {
  ui::ViewGraph graph(ui::View(BoxBesideTheMicrophone{}), {390, 200}, {});
  settle(graph);
  // One second on the queue clock gives any animation the box may have been handed time to show up
  // on its node.
  MainQueue::shared().advance(1.0);
  graph.updateIfNeeded();
  bool endless = false;
  forEachNode(require(ui::findIdentifier(graph, "fading-box"), "box"), [&](const ui::Node& node) {
    // An infinite total duration marks a repeating animation, the kind the disc breathes with.
    if (node.motion.track && std::isinf(node.motion.track->animation.totalDuration()))
      endless = true;
  });
  EXPECT_FALSE(endless) << "the box took the breathing animation";
}

TEST_F(DictationTest, HoldingRecordsDraggingUpCancelsAndSidewaysKeepsRecording) {
  ui::ViewGraph graph(bar(), {390, 200}, {});
  const Point start = microphone(graph);
  AudioSession& session = AudioSession::sharedInstance();

  graph.touchBegan(start);
  settle(graph);
  EXPECT_TRUE(std::static_pointer_cast<FakeAudioInput>(input)->isStarted());
  EXPECT_TRUE(session.isActive());
  EXPECT_EQ(session.category(), AudioSessionCategory::record);
  EXPECT_EQ(session.mode(), AudioSessionMode::defaultMode);
  // No category options: recording does not mix with or duck other audio.
  EXPECT_EQ(session.categoryOptions(), 0u);
  EXPECT_NEAR(discScale(graph), 1.5 * 1.1, 1e-9) << "recording, breathing";
  // Exactly one haptic is played, for the switch into recording.
  EXPECT_EQ(HapticLog::shared().records().size(), 1u) << "the state change plays";

  // 51 points up cancels and 49 points does not, so the cancel distance lies between them.
  graph.touchMoved({start.x, start.y - 51});
  settle(graph);
  // Cancelling drops the 1.5 recording scale, but the disc keeps breathing at 1.1.
  EXPECT_NEAR(discScale(graph), 1.1, 1e-9) << "cancelling shrinks the disc to the frame";
  graph.touchMoved({start.x, start.y - 49});
  settle(graph);
  EXPECT_NEAR(discScale(graph), 1.5 * 1.1, 1e-9) << "back within the distance";
  // Only an upward drag cancels: 180 left and 300 down still record.
  graph.touchMoved({start.x - 180, start.y + 300});
  settle(graph);
  EXPECT_NEAR(discScale(graph), 1.5 * 1.1, 1e-9) << "sideways and down keep recording";

  graph.touchEnded({start.x - 180, start.y + 300});
  settle(graph);
  EXPECT_EQ(recordedEvents(), 1);
  EXPECT_FALSE(session.isActive());
  // The session is deactivated with notifyOthersOnDeactivation, so other audio can resume.
  EXPECT_EQ(session.lastSetActiveOptions(),
            AudioSessionSetActiveOptions::notifyOthersOnDeactivation);
  EXPECT_NEAR(discScale(graph), 1, 1e-9) << "at rest the clear disc stops breathing";

  graph.touchBegan(start);
  settle(graph);
  // 80 points up is past the cancel distance, so lifting here logs no event.
  graph.touchMoved({start.x + 5, start.y - 80});
  graph.touchEnded({start.x + 5, start.y - 80});
  settle(graph);
  EXPECT_EQ(recordedEvents(), 1) << "a cancelled dictation logs nothing";
  EXPECT_FALSE(session.isActive());
}

TEST_F(DictationTest, TheCirclesBreatheOnlyWhileRecording) {
  ui::ViewGraph graph(bar(), {390, 200}, {});
  MainQueue& queue = MainQueue::shared();
  // Whether any part of the disc moves now, and the scale it shows.
  const auto disc = [&] {
    bool moving = false;
    double shown = 1;
    forEachNode(require(ui::findIdentifier(graph, "speech-disc"), "disc"),
                [&](const ui::Node& node) {
                  moving = moving || node.isAnimating(queue.now());
                  shown *= node.presentationScale(queue.now()).width;
                });
    return std::pair{moving, shown};
  };
  settle(graph);
  // Two seconds at rest: no node under the disc may still be animating.
  queue.advance(2);
  graph.updateIfNeeded();
  EXPECT_FALSE(disc().first) << "at rest";

  const Point start = microphone(graph);
  graph.touchBegan(start);
  settle(graph);
  // At 2.25 seconds into recording the disc is mid-breath. Its shown scale must lie strictly
  // between 1.5 and 1.65, with a 0.001 margin at each end.
  queue.advance(2.25);
  graph.updateIfNeeded();
  const auto [moving, shown] = disc();
  EXPECT_TRUE(moving) << "recording, the disc breathes";
  EXPECT_GT(shown, 1.5 + 1e-3);
  EXPECT_LT(shown, 1.5 * 1.1 - 1e-3);

  graph.touchEnded(start);
  settle(graph);
  // Two seconds after release give the return to rest time to finish at scale 1.
  queue.advance(2);
  graph.updateIfNeeded();
  EXPECT_FALSE(disc().first) << "back at rest";
  EXPECT_NEAR(disc().second, 1, 1e-9);
}

TEST_F(DictationTest, ATouchTakenAwayCancels) {
  ui::ViewGraph graph(bar(), {390, 200}, {});
  graph.touchBegan(microphone(graph));
  settle(graph);
  // A touch taken away by the system ends like a cancel: no event, no active session, disc at
  // rest.
  graph.touchCancelled();
  settle(graph);
  EXPECT_EQ(recordedEvents(), 0);
  EXPECT_FALSE(AudioSession::sharedInstance().isActive());
  EXPECT_NEAR(discScale(graph), 1, 1e-9);
}

TEST_F(DictationTest, NoMicrophoneRecordsNothingAndHangsNothing) {
  // This input fails at start with a described media error instead of delivering audio.
  input = std::make_shared<FakeAudioInput>(
      AudioFormat{16000, 1}, Error::described("Media", 1, "No microphone is available."));
  ui::ViewGraph graph(bar(), {390, 200}, {});
  const Point at = microphone(graph);
  graph.touchBegan(at);
  settle(graph);
  graph.touchEnded(at);
  // Recognition must still end exactly once after a failed start. That returns the bar to its
  // ready microphone with no text.
  ASSERT_TRUE(testing::drainMainQueueUntil([&] { return recognitionsEnded == 1; }));
  graph.updateIfNeeded();
  EXPECT_EQ(text(graph), "");
  EXPECT_TRUE(ui::findIdentifier(graph, "speech-ready")) << "ready for the next try";
}

TEST_F(DictationTest, ALanguageWithoutASpeechModelSaysSoAtEveryPressAndRecordsNothing) {
  struct Case {
    std::string lang;
    std::optional<std::string> language;
    bool available;
  };
  // en_GB, en_AU and C count as having a model, de_DE and fr_FR do not. With LANGUAGE set to
  // de:en, an en_US LANG still has no model.
  const Case cases[] = {
      {"en_GB.UTF-8", std::nullopt, true},  {"en_AU.UTF-8", std::nullopt, true},
      {"C.UTF-8", std::nullopt, true},      {"de_DE.UTF-8", std::nullopt, false},
      {"fr_FR.UTF-8", std::nullopt, false}, {"en_US.UTF-8", "de:en", false},
  };
  auto* microphone = static_cast<FakeAudioInput*>(input.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang + " " + c.language.value_or(""));
    // This nested scope overrides the fixture's en_US language for one case and restores it when
    // the iteration ends.
    testing::ScopedLanguage language(c.lang, c.language);
    ui::ViewGraph graph(bar(), {390, 200}, {});
    settle(graph);
    EXPECT_EQ(ui::findIdentifier(graph, "speech-ready") != nullptr, c.available);
    if (c.available) continue;
    ASSERT_TRUE(ui::findIdentifier(graph, "speech-not-ready"));
    // Two presses check that the alert comes back on every press, not only the first.
    for (int press = 0; press < 2; ++press) {
      ui::TouchDriver(graph).tap(
          require(ui::findIdentifier(graph, "input-microphone"), "microphone").frame.center());
      settle(graph);
      EXPECT_EQ(microphone->startCount(), 0) << "nothing records";
      EXPECT_FALSE(AudioSession::sharedInstance().isActive());
      auto alert = presentedAlert();
      ASSERT_TRUE(alert) << "press " << press;
      EXPECT_EQ(alert->alertTitle(), "Oops...");
      EXPECT_EQ(alert->message(), "Dictation is not available in your language.");
      // dismissAlert taps OK and advances the clock one second so the alert's handler has run.
      dismissAlert("OK");
      EXPECT_FALSE(presentedAlert());
      settle(graph);
    }
    EXPECT_EQ(recordedEvents(), 0);
    EXPECT_TRUE(prompter->asked.empty()) << "both permissions were already granted";
  }
}

class SpokenDictationTest : public DictationTest {
 protected:
  // Speaks the sentence into a WAV that the microphone's file input reads.
  void speak(const std::string& sentence) {
    const auto wav = folder / "spoken.wav";
    // Synthesizes the sentence with espeak-ng into a WAV in the test's temporary folder.
    ASSERT_TRUE(testing::speakToWav(sentence, wav)) << "espeak-ng could not speak";
    spoken = std::make_shared<SignallingInput>(
        makeAudioFileInput(wav, AudioFilePacing::asFastAsPossible));
    input = spoken;
  }
  // Holds the microphone until the whole file has been heard.
  void holdUntilHeard(ui::ViewGraph& graph, Point at) {
    graph.touchBegan(at);
    // Waits up to 120 seconds for the wrapped input to report that the whole file has been
    // delivered.
    ASSERT_TRUE(testing::drainMainQueueUntil([&] { return spoken->finished.load(); },
                                             std::chrono::seconds(120)));
  }

  std::shared_ptr<SignallingInput> spoken;
};

TEST_F(SpokenDictationTest, TheTextEndsWithTheTranscriptionAndStoppingLogsOnce) {
  const std::string sentence = "please call my mother at seven o'clock tomorrow morning";
  speak(sentence);
  ui::ViewGraph graph(bar(), {390, 300}, {});
  // Three typed spaces give the editor text that the partial results must replace.
  ui::TouchDriver(graph).typeText(require(ui::findType(graph, "TextEditor"), "editor"), "   ");
  const Point at = microphone(graph);

  holdUntilHeard(graph, at);
  ASSERT_TRUE(testing::drainMainQueueUntil(
      [&] { return !text(graph).empty() && text(graph) != "   "; }, std::chrono::seconds(120)))
      << "partial results replace the typed text while recording";
  graph.updateIfNeeded();
  EXPECT_FALSE(ui::findIdentifier(graph, "input-send")) << "no send while dictating";
  EXPECT_FALSE(ui::findIdentifier(graph, "input-clear")) << "no clear while dictating";

  graph.touchEnded(at);
  ASSERT_TRUE(testing::drainMainQueueUntil([&] { return recognitionsEnded == 1; },
                                           std::chrono::seconds(300)));
  graph.updateIfNeeded();
  // wordAccuracy compares the spoken and the typed words. Accuracy of at least 0.8, plus four key
  // words present, allows small recognition slips.
  const double accuracy = testing::wordAccuracy(sentence, text(graph));
  std::cout << "[ dictation ] said:  " << sentence << "\n"
            << "[ dictation ] typed: " << text(graph) << "\n"
            << "[ dictation ] word accuracy: " << accuracy << "\n";
  EXPECT_GE(accuracy, 0.8);
  for (const char* word : {"call", "mother", "seven", "tomorrow"}) {
    EXPECT_NE(text(graph).find(word), std::string::npos) << word;
  }
  EXPECT_EQ(recordedEvents(), 1);
  EXPECT_TRUE(ui::findIdentifier(graph, "input-send")) << "the dictated text can be sent";
}

TEST_F(SpokenDictationTest, BritishEnglishIsDictatedWithTheUsEnglishModel) {
  testing::ScopedLanguage language("en_GB.UTF-8");
  const std::string sentence = "please call my mother at seven o'clock tomorrow morning";
  speak(sentence);
  ui::ViewGraph graph(bar(), {390, 300}, {});
  const Point at = microphone(graph);
  holdUntilHeard(graph, at);
  graph.touchEnded(at);
  ASSERT_TRUE(testing::drainMainQueueUntil([&] { return recognitionsEnded == 1; },
                                           std::chrono::seconds(300)));
  graph.updateIfNeeded();
  EXPECT_GE(testing::wordAccuracy(sentence, text(graph)), 0.8) << text(graph);
  EXPECT_EQ(recordedEvents(), 1);
}

TEST_F(SpokenDictationTest, CancellingLogsNothingAndEndsTheRecognition) {
  speak("what is the weather like today");
  ui::ViewGraph graph(bar(), {390, 300}, {});
  const Point at = microphone(graph);
  holdUntilHeard(graph, at);
  // 60 points up is past the cancel distance, so lifting here must not produce a final result.
  graph.touchMoved({at.x, at.y - 60});
  graph.touchEnded({at.x, at.y - 60});
  settle(graph);
  const std::string afterCancel = text(graph);
  EXPECT_EQ(recordedEvents(), 0);
  EXPECT_FALSE(AudioSession::sharedInstance().isActive());
  EXPECT_EQ(recognitionsEnded, 0) << "a cancelled recording has no final result";
  // After a cancel the bar shows either the ready microphone or, when partial text remains, the
  // send button.
  EXPECT_TRUE(ui::findIdentifier(graph, "speech-ready") || ui::findIdentifier(graph, "input-send"))
      << "dictation is over: the bar offers its controls again";
  EXPECT_EQ(text(graph), afterCancel);
}

}  // namespace
}  // namespace tz
