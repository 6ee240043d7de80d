/*
 * Turns a press on some content into a speech recording, with one session object per view keeping
 * the recorder and the touch between renders. Touch-down starts the recorder and fires onStart.
 * Release marks the press as awaiting a lift and queues a check. The lift's action then stops or
 * cancels depending on how far up the finger went. If no action arrives before the queued check,
 * the touch was taken away and the recording is cancelled. The animated state is also put into the
 * content's environment.
 */
#include "chat/input/hold_to_record.h"

#include <limits>
#include <memory>
#include <utility>

#include "dispatch/main_queue.h"
#include "utils/swiftui/view_modifier.h"

namespace tz {
namespace {

// Longer than any dictation; the press ends with the touch long before.
constexpr double kUnlimitedHold = 24 * 60 * 60;

// One gesture's recorder and touch, kept by the view's identity.
struct HoldToRecordSession {
  // Made on the first press and reused for later ones; it is the environment's shared recorder
  // when a view above supplies one.
  std::shared_ptr<SpeechRecorder> recorder;
  bool touching = false;
  bool awaitingLift = false;  // the press ended; a lift or a cancel follows
  // The last vertical drag in points, negative upward, stored even between presses and read at the
  // lift.
  double translationY = 0;
};

}  // namespace

ui::View HoldToRecordGesture::body(ui::Context& context, const ui::View& content) const {
  const ui::State<SpeechRecordingState> state = context.state(SpeechRecordingState::idle);
  // Kept across renders, so the closures built in each pass share one session.
  const auto session = context.stateObject([] { return std::make_shared<HoldToRecordSession>(); });
  const SpeechRecordingHooks hooks = context.environment().get<SpeechRecordingHooksKey>();
  const SpeechRecorderServices recorderEnvironment =
      context.environment().get<SpeechRecorderEnvironmentKey>();
  const std::shared_ptr<SpeechRecorder> sharedRecorder =
      context.environment().get<SpeechRecorderKey>();
  // An unchanged state is skipped, so no empty animated transaction runs.
  const auto animate = [state, animation = animation](SpeechRecordingState next) {
    if (*state == next) return;
    ui::withAnimation(animation, [&] { state.set(next); });
  };

  const auto begin = [=, configuration = configuration] {
    session->touching = true;
    session->awaitingLift = false;
    session->translationY = 0;
    animate(SpeechRecordingState::recording);
    if (!session->recorder) {
      session->recorder =
          sharedRecorder ? sharedRecorder : std::make_shared<SpeechRecorder>(recorderEnvironment);
    }
    // onResult is captured by value, so results reach the hooks of the render in which the press
    // began.
    session->recorder->start(configuration, [onResult = hooks.onResult](const std::string& text) {
      if (onResult) onResult(text);
    });
    if (hooks.onStart) hooks.onStart();
  };
  const auto finish = [=](bool cancelled) {
    // The lift, the queued check and onDisappear can all reach here for one press; only the first
    // call acts.
    if (!session->touching) return;
    session->touching = false;
    session->awaitingLift = false;
    animate(SpeechRecordingState::idle);
    if (cancelled) {
      if (session->recorder) session->recorder->cancel();
      if (hooks.onCancel) hooks.onCancel();
    } else {
      if (session->recorder) session->recorder->stop();
      if (hooks.onStop) hooks.onStop();
    }
  };
  const double distance = distanceToCancel;

  ui::GestureHandler press;
  press.kind = ui::GestureHandler::Kind::press;
  // With this duration and distance the press never completes or fails by itself, so it ends only
  // with the touch.
  press.minimumDuration = kUnlimitedHold;
  press.maximumDistance = std::numeric_limits<double>::infinity();
  press.textTouch = [=](const ui::DragValue& value) {
    session->translationY = value.translation.height;
    if (!session->touching) return;
    // With distance 50, a drag of -60 shows cancelling and one of -40 shows recording again.
    animate(value.translation.height < -distance ? SpeechRecordingState::cancelling
                                                 : SpeechRecordingState::recording);
  };
  press.pressingChanged = [=](bool pressing) {
    if (pressing) {
      begin();
      return;
    }
    // A lift runs the action next; a touch taken away does not.
    session->awaitingLift = true;
    // Deferred one main-queue turn so that a lift's action, which comes after the release, runs
    // finish first and clears awaitingLift; otherwise the press is cancelled.
    MainQueue::shared().async([session, finish] {
      if (session->awaitingLift) finish(true);
    });
  };
  press.action = [=] {
    // An action with no release before it is ignored.
    if (!session->awaitingLift) return;
    // With distance 50, a lift at -70 cancels and one at -20 stops and keeps the result.
    finish(session->translationY < -distance);
  };

  return content.environment<SpeechRecordingStateKey>(*state).gestureHandlers({press}).onDisappear(
      [finish] { finish(true); });
}

ui::View holdToRecord(const ui::View& content, SpeechRecordingConfiguration configuration,
                      ui::Animation animation, double distanceToCancel) {
  return modified(content,
                  HoldToRecordGesture{std::move(configuration), animation, distanceToCancel});
}

}  // namespace tz
