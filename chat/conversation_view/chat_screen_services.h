#pragma once

#include <memory>

#include "app/analytics/analytics.h"
#include "chat/conversation/chat_view_model.h"
#include "chat/conversation_view/open_chats.h"
#include "chat/history/chat_history.h"
#include "chat/input/chat_input_services.h"

namespace tz {

// What the chat screens work with; the app passes its own services, tests
// their fakes. The pasteboard, the application (key window, top controller)
// and the share service are the process's own.
struct ChatScreenServices {
  // Receives the screen's events; null logs nothing.
  std::shared_ptr<Analytics> analytics;
  // Where the screen saves its chat when it goes off screen; null saves
  // nothing.
  std::shared_ptr<ChatHistory> history;
  // How a chat screen makes the view model of its chat.
  ChatViewModelServices viewModel;
  // The view models of the chats on screen, so that one chat never has two.
  std::shared_ptr<OpenChats> openChats = OpenChats::shared();
  // What the input bar works with; null keeps the environment's.
  std::shared_ptr<const ChatInputServices> input;
};

}  // namespace tz
