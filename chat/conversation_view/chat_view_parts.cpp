/*
 * Builds the pieces the conversation screen draws. Each message row wraps a MessageRow in an
 * EquatableView, so the message view is rebuilt only when the row compares unequal to the one
 * shown. The list rows are made lazily by index from the shared message list, with their keys read
 * in place. ChatMessageRowsCache hands back the last row list while its inputs are unchanged.
 * chatStateRow and chatInputBar turn the view model's state into the bubble under the messages and
 * into the input bar.
 */
#include "chat/conversation_view/chat_view_parts.h"

#include <memory>
#include <string_view>

#include "app/resources/generated_strings.h"
#include "chat/conversation_view/chat_view.h"
#include "chat/input/message_input_view.h"
#include "chat/messages/message_colors.h"
#include "chat/messages/message_dots_view.h"
#include "chat/messages/message_error_view.h"
#include "chat/messages/message_image_details_view.h"
#include "chat/messages/message_view.h"
#include "dispatch/weak_guard.h"
#include "swiftui/equatable_view.h"

namespace tz {
namespace {

// What one message's row is made of. The message is shared, not copied: a
// text may be megabytes, and rows are made again on every update that
// reaches them.
struct MessageRow {
  ChatView view;
  std::shared_ptr<const Message> message;
  Chat::Source source;
  bool regeneratable = false;

  // The model and services compare by pointer; the message compares by pointer first, then by
  // value. A row made again from the same list shares the pointer and compares at once. A row from
  // a new but equal list falls back to comparing the messages.
  friend bool operator==(const MessageRow& a, const MessageRow& b) {
    return a.view.model == b.view.model && a.view.services == b.view.services &&
           a.regeneratable == b.regeneratable && a.source == b.source &&
           (a.message == b.message || *a.message == *b.message);
  }
};

ui::View messageRow(MessageRow row) {
  // The closure runs only when the new row differs from the one shown.
  return ui::EquatableView(std::move(row), [](const MessageRow& shown) {
    return MessageView{
        *shown.message, shown.source, shown.regeneratable,
        // The handler is copied into every button.
        [view = shown.view, message = shown.message](const MessageView::Action& action) {
          view.handleMessageAction(action, *message);
        }};
  });
}

}  // namespace

ui::View chatMessageRow(const ChatView& view, const Message& message, bool regeneratable) {
  // A fresh copy on each call, so equality with the previous row always compares the messages by
  // value.
  return messageRow(MessageRow{view, std::make_shared<const Message>(message),
                               view.model->chat().meta.source, regeneratable});
}

ui::View chatMessageRows(const ChatView& view, std::shared_ptr<const std::vector<Message>> messages,
                         bool lastRegeneratable) {
  auto rows = std::make_shared<ui::RowList>();
  // Keys read from the shared messages: no text is copied per message.
  rows->count = messages->size();
  // The string_view points into the list's own id string, which stays alive because the closure
  // holds a share of the list.
  rows->keyAt = [messages](std::size_t index) { return std::string_view((*messages)[index].id); };
  rows->make = [view, messages, lastRegeneratable,
                source = view.model->chat().meta.source](std::size_t index) {
    // With 5 messages only index 4 is last, so only that row may offer to regenerate, and only
    // when lastRegeneratable is true.
    const bool last = index + 1 == messages->size();
    // Shares the list's own message (aliasing the list's ownership).
    return messageRow(MessageRow{view,
                                 std::shared_ptr<const Message>(messages, &(*messages)[index]),
                                 source, lastRegeneratable && last});
  };
  return ui::View::fromRows(std::move(rows));
}

ui::View ChatMessageRowsCache::rows(const ChatView& view,
                                    const std::shared_ptr<const std::vector<Message>>& messages,
                                    bool lastRegeneratable) {
  // Any difference rebuilds the rows and stores the new inputs: a new list pointer even with equal
  // content, another model or services, or a changed flag.
  const bool same = rows_ && messages_ == messages && model_ == view.model &&
                    services_ == view.services && lastRegeneratable_ == lastRegeneratable;
  if (same) return *rows_;
  messages_ = messages;
  model_ = view.model;
  services_ = view.services;
  lastRegeneratable_ = lastRegeneratable;
  rows_ = chatMessageRows(view, messages, lastRegeneratable);
  return *rows_;
}

ui::View chatStateRow(ChatViewModel& model, const ChatViewModelState& state) {
  // A pending state shows the typing dots on the left side.
  if (state.isPending()) return MessageDotsView{Message::Side::left, systemFillColor()};
  if (state.isError()) {
    // The retry action holds the model through guardWeak rather than capturing it directly.
    return MessageErrorView{GeneratedStrings::General::oops(), state.errorText(), systemFillColor(),
                            guardWeak(model, [](ChatViewModel& alive) { alive.retry(); })};
  }
  // Any other state adds an empty view.
  return ui::EmptyView();
}

ui::View chatInputBar(const ChatView& view, const ChatViewModelState& state,
                      ui::Binding<bool> focused) {
  ui::View bar =
      ui::View(MessageInputView{state.isPending(), GeneratedStrings::Project::inputPlaceholder(),
                                [view](const MessageInputAction& action) {
                                  return view.handleInputAction(action);
                                }})
          .focused(std::move(focused));
  // The input services go into the bar's environment only when the screen has them.
  if (view.services && view.services->input) {
    return bar.environment<ChatInputServicesKey>(view.services->input);
  }
  return bar;
}

ui::View chatImageDetails(const ImageAttachment& image,
                          const std::shared_ptr<Analytics>& analytics) {
  return MessageImageDetailsView{image, analytics, {}};
}

}  // namespace tz
