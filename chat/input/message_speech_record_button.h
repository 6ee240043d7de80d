#pragma once

#include "swiftui/view.h"

namespace tz {

// The microphone button's look: a blue microphone while idle; while
// recording a white microphone on a blue disc 1.5 times the frame inside a
// half-transparent halo twice the frame; cancelling shrinks both circles back
// to the frame. Both circles breathe (1 to 1.1 and 1 to 1.2) while recording
// or cancelling; at rest they are clear and still.
// The recording state comes from the environment (SpeechRecordingStateKey).
struct MessageSpeechRecordButton {
  bool pulsationScaled = false;
  ui::Animation pulsateAnimation = ui::Animation::easeInOut(0.5).repeatForever(true);

  ui::View body(ui::Context& context) const;
};

}  // namespace tz
