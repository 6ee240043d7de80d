/*
 * Builds the pieces of the chat screen: a row per message, the state row shown below the messages,
 * the input bar and the image details. Message taps and input actions are forwarded to the
 * ChatView passed in, and retry from the error row goes to the view model through guardWeak.
 */
#include "chat/screen/chat_view_parts.h"

#include <memory>

#include "app/resources/generated_strings.h"
#include "chat/input/message_input_view.h"
#include "chat/message_views/message_colors.h"
#include "chat/message_views/message_dots_view.h"
#include "chat/message_views/message_error_view.h"
#include "chat/message_views/message_image_details_view.h"
#include "chat/message_views/message_view.h"
#include "chat/screen/chat_view.h"
#include "dispatch/weak_guard.h"

namespace tz {

ui::View chatMessageRow(const ChatView& view, const Message& message, bool regeneratable) {
  return MessageView{message, view.model->chat().meta.source, regeneratable,
                     [view, message](const MessageView::Action& action) {
                       view.handleMessageAction(action, message);
                     }};
}

ui::View chatStateRow(ChatViewModel& model, const ChatViewModelState& state) {
  // A pending state is checked first and shows the dots on the left side.
  if (state.isPending()) return MessageDotsView{Message::Side::left, systemFillColor()};
  if (state.isError()) {
    return MessageErrorView{GeneratedStrings::General::oops(), state.errorText(), systemFillColor(),
                            guardWeak(model, [](ChatViewModel& alive) { alive.retry(); })};
  }
  // Neither pending nor failed: the row shows nothing.
  return ui::EmptyView();
}

ui::View chatInputBar(const ChatView& view, const ChatViewModelState& state,
                      ui::Binding<bool> focused) {
  return ui::View(MessageInputView{state.isPending(), GeneratedStrings::Project::inputPlaceholder(),
                                   [view](const MessageInputAction& action) {
                                     // The view's result for the action is returned to the input
                                     // view.
                                     return view.handleInputAction(action);
                                   }})
      .focused(std::move(focused));
}

ui::View chatImageDetails(const ImageAttachment& image,
                          const std::shared_ptr<Analytics>& analytics) {
  // The third member is value-initialized by the empty braces.
  return MessageImageDetailsView{image, analytics, {}};
}

}  // namespace tz
