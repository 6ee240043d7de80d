#include "shell/home/home_chat_conversation.h"

#include "app/resources/asset_symbols.h"
#include "uikit/label.h"

namespace tz {

// The messages as plain text until the chat screen's views are in.
ui::View homeChatConversation(const std::shared_ptr<ChatViewModel>& model, ui::View header,
                              ui::State<double> headerOpacity) {
  (void)headerOpacity;
  std::vector<ui::View> rows;
  for (const auto& message : model->messages.value()) {
    rows.push_back(ui::Text(message.text).foregroundColor(labelColor()).padding(16));
  }
  return ui::ScrollView(ui::LazyVStack(std::move(rows)))
      .safeAreaInset(ui::Edge::top, 20, header.padding(ui::Edges::horizontal(), 16));
}

}  // namespace tz
