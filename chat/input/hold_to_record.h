#pragma once

#include <functional>
#include <memory>
#include <string>

#include "chat/input/speech_recording.h"
#include "swiftui/view.h"

namespace tz {

// What the views around a hold-to-record gesture do at its moments: the
// start, stop and cancel of a recording, and each result of the running one.
struct SpeechRecordingHooks {
  std::function<void()> onStart;
  std::function<void()> onStop;
  std::function<void()> onCancel;
  std::function<void(const std::string&)> onResult;
};

struct SpeechRecordingHooksKey {
  using Value = SpeechRecordingHooks;
  static Value defaultValue() { return {}; }
};

// The recording state of the gesture, in the environment of the view that
// carries it; idle elsewhere.
struct SpeechRecordingStateKey {
  using Value = SpeechRecordingState;
  static Value defaultValue() { return SpeechRecordingState::idle; }
};

// What recordings run on (the system microphone unless a view sets another).
struct SpeechRecorderEnvironmentKey {
  using Value = SpeechRecorderServices;
  static Value defaultValue() { return {}; }
};

// The recorder the gestures inside use, kept by a view above them so that a
// stopped recording still delivers its final result when the gesture's view
// has gone (the microphone makes way for the send button). Without one each
// gesture keeps a recorder of its own.
struct SpeechRecorderKey {
  using Value = std::shared_ptr<SpeechRecorder>;
  static Value defaultValue() { return nullptr; }
};

// Records while the finger is down on the content. Touch-down starts a
// recording (state recording); while the finger moves the state is
// cancelling when it is more than `distanceToCancel` above where it went
// down, recording otherwise; lifting cancels there and stops elsewhere, and
// the state goes back to idle. State changes run inside `animation`. A touch
// the system takes away, or the view leaving the screen, cancels.
struct HoldToRecordGesture {
  SpeechRecordingConfiguration configuration;
  ui::Animation animation;
  double distanceToCancel = 50;

  ui::View body(ui::Context& context, const ui::View& content) const;
};

ui::View holdToRecord(const ui::View& content, SpeechRecordingConfiguration configuration,
                      ui::Animation animation, double distanceToCancel);

}  // namespace tz
