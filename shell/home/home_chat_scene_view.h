#pragma once

#include <functional>
#include <memory>

#include "app/analytics/analytics.h"
#include "chat/conversation/chat_view_model.h"
#include "chat/conversation_view/chat_screen_services.h"
#include "chat/history/chat_history.h"
#include "swiftui/context.h"
#include "swiftui/view.h"

namespace tz {

// What the home chat works with; shared() takes the app's services.
struct HomeChatServices {
  std::shared_ptr<Analytics> analytics;
  std::shared_ptr<ChatHistory> history;
  // The model of the placeholder chat, made once per screen.
  std::function<std::shared_ptr<ChatViewModel>()> makeModel;
  // What the conversation's views work with.
  std::shared_ptr<const ChatScreenServices> screen;

  static HomeChatServices shared();
};

// The chat tab: the persistent home chat, loaded from the history on the
// first appearance, with a header whose buttons open the history and start a
// new home chat after a confirmation.
struct HomeChatSceneView {
  static constexpr const char* kHistoryOpenedEvent = "History Opened";
  static constexpr const char* kRestartedEvent = "Home Chat Restarted";
  static constexpr const char* kRestartTitle = "Start New Chat?";
  static constexpr const char* kRestartMessage = "This chat will move to history";

  std::function<void()> onHistoryOpen;
  HomeChatServices services;

  ui::View body(ui::Context& context) const;

  // The actions, on the screen's model.
  void loadHomeChat(const std::shared_ptr<ChatViewModel>& model,
                    std::function<void()> onLoaded) const;
  void openHistory() const;
  // Presents the restart alert over the application's top controller.
  void confirmRestart(const std::shared_ptr<ChatViewModel>& model) const;
  void restart(ChatViewModel& model) const;
};

}  // namespace tz
