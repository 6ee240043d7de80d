#pragma once

#include <functional>
#include <memory>

#include "chat/conversation_view/chat_screen_services.h"
#include "chat/model/chat.h"
#include "graphics/geometry.h"
#include "swiftui/view.h"

namespace tz {

// The chat screen's header: a bar whose tinted, blurred background (and its
// bottom line) shows at `opacity` while its content stays fully visible.
struct ChatSceneHeaderView {
  double opacity = 0;
  ui::View content;

  ui::View body(ui::Context& context) const;
};

// The pushed screen of one chat: the conversation under a header with a
// back button and the app's name, whose background fades in as the messages
// scroll under it. The view model is made once, on first use, from the
// chat; while another screen shows the same chat, its view model is shared.
struct ChatSceneView {
  std::function<void()> onClose;
  Chat chat;
  std::shared_ptr<const ChatScreenServices> services;

  ChatSceneView(Chat chat, std::function<void()> onClose,
                std::shared_ptr<const ChatScreenServices> services);

  ui::View body(ui::Context& context) const;

  // The header's opacity for the message list's frame in the scroll view:
  // (minY + 10) / -20.
  static double headerOpacity(const Rect& listFrame);
};

}  // namespace tz
