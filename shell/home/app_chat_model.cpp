#include "shell/home/app_chat_model.h"

#include "app/permissions/review_prompt.h"
#include "shell/startup/app_world.h"

namespace tz {

// Builds the chat screens' services from the app world on the first call. A function-local static
// holds the result, so every caller shares one immutable object.
std::shared_ptr<const ChatScreenServices> appChatScreenServices() {
  // C++ runs this initializer once, even with concurrent first calls.
  static const std::shared_ptr<const ChatScreenServices> shared = [] {
    AppWorld& world = AppWorld::shared();
    ChatViewModelServices model;
    model.date = world.date;
    model.remoteSettings = world.remoteSettings;
    model.analytics = world.analytics;
    model.history = world.history;
    model.files = world.files;
    // Copied into the closure, so the review prompt's connectivity check does not read through the
    // world.
    const NetworkMonitor network = world.network;
    auto review =
        ReviewPrompt::live(world.settings, [network] { return network.getStatus().isConnected(); });
    model.requestReviewIfNeeded = [review] { return ReviewPrompt::requestReviewIfNeeded(review); };
    auto services = std::make_shared<ChatScreenServices>();
    services->analytics = world.analytics;
    services->history = world.history;
    services->viewModel = std::move(model);
    // The input bar writes its photos through the app's files, like the chats.
    ChatInputServices input = ChatInputServices::live();
    input.files = world.files;
    services->input = std::make_shared<const ChatInputServices>(std::move(input));
    return std::shared_ptr<const ChatScreenServices>(std::move(services));
  }();
  return shared;
}

}  // namespace tz
