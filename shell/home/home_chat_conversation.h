#pragma once

#include <memory>

#include "chat/conversation/chat_view_model.h"
#include "chat/conversation_view/chat_screen_services.h"
#include "swiftui/state.h"
#include "swiftui/view.h"

namespace tz {

// The home chat's conversation with the header over its top; the header's
// background shows as the messages scroll under it.
ui::View homeChatConversation(const std::shared_ptr<ChatViewModel>& model,
                              const std::shared_ptr<const ChatScreenServices>& services,
                              ui::View header, ui::State<double> headerOpacity);

}  // namespace tz
