#pragma once

#include <memory>

#include "chat/conversation_view/chat_screen_services.h"

namespace tz {

// The chat screens' services over the app's: its clock, remote settings,
// analytics, history and files, with the review prompt offered after
// answers. Made once and shared.
std::shared_ptr<const ChatScreenServices> appChatScreenServices();

}  // namespace tz
