/*
 * Keeps one weakly held view model per chat id. A lookup returns the live model when there is one,
 * and otherwise makes and registers a new one. Released models are pruned before every lookup.
 */
#include "chat/conversation_view/open_chats.h"

namespace tz {

const std::shared_ptr<OpenChats>& OpenChats::shared() {
  // A function-local static: made on the first call, then the same pointer on every call.
  static const std::shared_ptr<OpenChats> registry = std::make_shared<OpenChats>();
  return registry;
}

std::shared_ptr<ChatViewModel> OpenChats::viewModel(const Chat& chat,
                                                    const ChatViewModelServices& services) {
  // Pruning first keeps expired entries out of the map, so isOpen reports only live models.
  dropReleased();
  if (auto found = models_.find(chat.meta.id); found != models_.end()) {
    if (auto live = found->second.lock()) return live;
  }
  std::shared_ptr<ChatViewModel> made = ChatViewModel::make(chat, services);
  models_[chat.meta.id] = made;
  return made;
}

bool OpenChats::isOpen(const std::string& chatId) const {
  dropReleased();
  return models_.contains(chatId);
}

void OpenChats::dropReleased() const {
  std::erase_if(models_, [](const auto& entry) { return entry.second.expired(); });
}

}  // namespace tz
