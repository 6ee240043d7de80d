#pragma once

#include <memory>
#include <optional>
#include <string>

#include "chat/conversation/chat_view_model.h"
#include "chat/conversation_view/chat_screen_services.h"
#include "chat/conversation_view/chat_scroll_order.h"
#include "chat/input/message_input_action.h"
#include "chat/messages/message_view.h"
#include "chat/model/image_attachment.h"
#include "chat/model/message.h"
#include "swiftui/view.h"

namespace tz {

// One conversation: the messages of a view model in a scroll view with the
// typing or error bubble under them, the input bar at the bottom and a
// button that scrolls back to the end. Hands the input bar's and the
// messages' actions to the view model, answers a trailing user message when
// first shown and saves the chat whenever it goes off screen.
struct ChatView {
  using ScrollOrder = ChatScrollOrder;

  // The identity of the invisible anchor at the end of the list.
  static constexpr const char* kScrollBottomId = "chat-scroll-bottom";

  // The events of the screen.
  static constexpr const char* kMessageSentEvent = "Message Sent";
  static constexpr const char* kResponseStoppedEvent = "Message Response Stopped";
  static constexpr const char* kMessageCopiedEvent = "Message Copied";
  static constexpr const char* kMessageSharedEvent = "Message Shared";
  static constexpr const char* kDestinationParameter = "Destination";
  static constexpr const char* kMessageRegeneratedEvent = "Message Regenerated";
  static constexpr const char* kImageOpenedEvent = "Message Image Opened";

  std::shared_ptr<ChatViewModel> model;
  std::shared_ptr<const ChatScreenServices> services;

  ChatView(std::shared_ptr<ChatViewModel> model,
           std::shared_ptr<const ChatScreenServices> services);

  ui::View body(ui::Context& context) const;

  // The input bar's actions; always true: after a send the bar clears itself.
  bool handleInputAction(const MessageInputAction& action) const;
  // The taps of a message's view.
  void handleMessageAction(const MessageView::Action& action, const Message& message) const;

  // The input bar's send: logs "Message Sent", then sends (the view model
  // logs it a second time). Always true: the bar clears itself.
  bool handleSend(std::string text, std::optional<ImageAttachment> image) const;
  // The input bar's stop: logs "Message Response Stopped", cancels the
  // generation, state normal. Always true.
  bool handleStopGenerating() const;

  // A message's copy: the text on the pasteboard, "Message Copied", and the
  // copied toast in the key window when there is one.
  void handleCopy(const Message& message) const;
  // A message's share: its text through the share sheet over the top
  // controller; "Message Shared" with the chosen destination (or "Unknown")
  // only when the share completed.
  void handleShare(const Message& message) const;
  // "Message Regenerated", then a new answer for the last question.
  void handleRegenerate() const;
  // "Message Image Opened", then the image full screen over the top
  // controller, fading in.
  void handleOpen(const ImageAttachment& image) const;

  // Saves the chat when it holds an exchange, else removes it from the
  // history.
  void saveChat() const;

 private:
  void log(const std::string& name, AnalyticsEvent::Parameters parameters = {}) const;
};

}  // namespace tz
