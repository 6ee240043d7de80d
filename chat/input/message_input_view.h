#pragma once

#include <functional>
#include <string>

#include "chat/input/message_input_action.h"
#include "chat/input/message_input_model.h"
#include "swiftui/view.h"

namespace tz {

// The bar at the bottom of a chat: attach button, text area (photo preview
// and growing editor with a clear button) and the trailing control (stop,
// send or the microphone). It keeps its own text, preview, attachment and
// dictation flag; the host gives the placeholder, whether an answer is being
// generated, and the handler of the bar's actions. Enter sends when sending
// is offered; Shift+Enter breaks the line. Services come from the
// environment (ChatInputServicesKey).
struct MessageInputView {
  using Action = MessageInputAction;

  bool generating = false;
  std::string promt;
  // For `send`, true makes the bar clear its text, preview and attachment.
  std::function<bool(const Action&)> action;

  ui::View body(ui::Context& context) const;
};

}  // namespace tz
