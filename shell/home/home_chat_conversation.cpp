#include "shell/home/home_chat_conversation.h"

#include <algorithm>

#include "chat/conversation_view/chat_scene_view.h"
#include "chat/conversation_view/chat_view.h"
#include "utils/swiftui/frame_reading.h"

namespace tz {

ui::View homeChatConversation(const std::shared_ptr<ChatViewModel>& model,
                              const std::shared_ptr<const ChatScreenServices>& services,
                              ui::View header, ui::State<double> headerOpacity) {
  ui::View bar = ChatSceneHeaderView{*headerOpacity, std::move(header)};
  ui::View screen = ui::View(ChatView(model, services)).safeAreaInset(ui::Edge::top, 20, bar);
  // Kept within what opacity can show, so a list scrolled past the header
  // by any amount holds one value and moves nothing at rest.
  return onScrollFrameChange(screen, [headerOpacity](const Rect& frame) {
    headerOpacity.set(std::clamp(ChatSceneView::headerOpacity(frame), 0.0, 1.0));
  });
}

}  // namespace tz
