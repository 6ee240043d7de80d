#pragma once

#include <functional>
#include <memory>

#include "chat/input/chat_input_services.h"
#include "swiftui/view.h"

namespace tz {

// The microphone at the end of the input bar. With the microphone and speech
// recognition both allowed, holding it dictates (hold-to-record, dragging 50
// points up cancels). Otherwise a press asks for what is missing: the
// microphone first, then speech recognition while undecided; a refusal shows
// a "No Access" alert whose "Settings" opens the app's permission settings.
// With both allowed but no speech model for the user's language, the button
// is not ready either and a press says that dictation is unavailable.
// The services come from the environment (ChatInputServicesKey).
struct MessageSpeechButton {
  static constexpr double kDistanceToCancel = 50;

  ui::View body(ui::Context& context) const;
};

// The permission steps of a press on the button that is not ready yet, then
// the unavailable alert when everything is allowed but the language has no
// speech model.
// `micAuthorized` receives the microphone's answer on the main queue.
void requestSpeechPermissions(const std::shared_ptr<const ChatInputServices>& services,
                              std::function<void(bool micAuthorized)> micAuthorized);

}  // namespace tz
