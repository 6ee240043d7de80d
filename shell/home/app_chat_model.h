#pragma once

#include <memory>

#include "chat/model/chat.h"
#include "chat/view_model/chat_view_model.h"

namespace tz {

// A chat model over the app's services: its clock, remote settings,
// analytics, history and files, with the review prompt offered after answers.
std::shared_ptr<ChatViewModel> makeAppChatViewModel(Chat chat);

}  // namespace tz
