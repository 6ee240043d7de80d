#pragma once

#include <map>
#include <memory>
#include <string>

#include "chat/conversation/chat_view_model.h"
#include "chat/model/chat.h"

namespace tz {

// The view models of the chats on screen, by chat id. A chat opened while a
// screen still shows it gets that screen's view model, so two screens of one
// chat show the same messages and neither saves an older copy over the
// other's. Entries go when their view model is released. Main queue only.
class OpenChats {
 public:
  // The app's one registry.
  static const std::shared_ptr<OpenChats>& shared();

  // The live view model of the chat's id, else a new one made from `chat`.
  std::shared_ptr<ChatViewModel> viewModel(const Chat& chat, const ChatViewModelServices& services);
  // Whether a view model of this chat id is alive.
  bool isOpen(const std::string& chatId) const;

 private:
  void dropReleased() const;

  mutable std::map<std::string, std::weak_ptr<ChatViewModel>> models_;
};

}  // namespace tz
