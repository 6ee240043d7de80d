#include "shell/home/app_chat_model.h"

#include "app/permissions/review_prompt.h"
#include "shell/startup/app_world.h"

namespace tz {

std::shared_ptr<ChatViewModel> makeAppChatViewModel(Chat chat) {
  AppWorld& world = AppWorld::shared();
  ChatViewModelServices services;
  services.date = world.date;
  services.remoteSettings = world.remoteSettings;
  services.analytics = world.analytics;
  services.history = world.history;
  services.files = world.files;
  const NetworkMonitor network = world.network;
  auto review =
      ReviewPrompt::live(world.settings, [network] { return network.getStatus().isConnected(); });
  services.requestReviewIfNeeded = [review] { return ReviewPrompt::requestReviewIfNeeded(review); };
  return ChatViewModel::make(std::move(chat), std::move(services));
}

}  // namespace tz
