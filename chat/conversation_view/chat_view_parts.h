#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "app/analytics/analytics.h"
#include "chat/conversation/chat_view_model.h"
#include "chat/model/image_attachment.h"
#include "chat/model/message.h"
#include "swiftui/view.h"

namespace tz {

struct ChatView;

// The pieces of the conversation view that other views draw: one message,
// the typing or error bubble under the messages, the input bar, and an
// attached image shown full screen.
ui::View chatMessageRow(const ChatView& view, const Message& message, bool regeneratable);
// The rows of the shown messages, keyed by message id; only the last may offer
// to regenerate. A row made again for an equal message keeps its nodes and
// layout.
ui::View chatMessageRows(const ChatView& view, std::shared_ptr<const std::vector<Message>> messages,
                         bool lastRegeneratable);
// The message rows of the last list shown, kept while the list, the screen
// and the regenerate offer stay the same: an update that changes none of
// them lists no keys again and gives the lazy stack the same rows.
class ChatMessageRowsCache {
 public:
  ui::View rows(const ChatView& view, const std::shared_ptr<const std::vector<Message>>& messages,
                bool lastRegeneratable);

 private:
  std::shared_ptr<const std::vector<Message>> messages_;
  std::shared_ptr<const void> model_;
  std::shared_ptr<const void> services_;
  bool lastRegeneratable_ = false;
  std::optional<ui::View> rows_;
};
ui::View chatStateRow(ChatViewModel& model, const ChatViewModelState& state);
ui::View chatInputBar(const ChatView& view, const ChatViewModelState& state,
                      ui::Binding<bool> focused);
ui::View chatImageDetails(const ImageAttachment& image,
                          const std::shared_ptr<Analytics>& analytics);

}  // namespace tz
