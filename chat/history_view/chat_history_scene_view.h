#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/analytics/analytics.h"
#include "chat/history/chat_history.h"
#include "chat/model/chat.h"
#include "swiftui/view.h"

namespace tz {

// Why a chat could not be opened, in the words of the alert: "This chat
// could not be opened: its file is damaged.", then where it was kept aside.
std::string chatOpenFailureMessage(const ChatOpenFailure& failure);

// The saved chats other than the home chat, most recently changed first.
// Tapping a row loads the chat and hands it to `onSelect`; swiping a row
// deletes the chat; with nothing to list, an empty state says that chats
// will appear here.
struct ChatHistorySceneView {
  static constexpr const char* kChatOpenedEvent = "History Chat Opened";
  static constexpr const char* kChatDeletedEvent = "History Chat Deleted";

  std::shared_ptr<ChatHistory> history;
  std::function<void(Chat)> onSelect;
  std::function<void()> onClose;
  // Receives the screen's events; null logs nothing.
  std::shared_ptr<Analytics> analytics;

  ChatHistorySceneView(std::shared_ptr<ChatHistory> history, std::function<void(Chat)> onSelect,
                       std::function<void()> onClose, std::shared_ptr<Analytics> analytics);

  ui::View body(ui::Context& context) const;

  // Loads the chat and, when it could be read, logs "History Chat Opened"
  // and hands it to onSelect; otherwise an alert says why (its row then says
  // that it could not be opened). A second open of a chat whose load is
  // still running does nothing, so a double tap opens one screen.
  void openChat(const Chat::Meta& meta) const;
  // Logs "History Chat Deleted" once, then deletes the chats listed at
  // these rows, in ascending order.
  void deleteChats(const std::vector<int>& offsets) const;

 private:
  // Ids whose load is running; shared by the copies of this view.
  std::shared_ptr<std::set<std::string>> opening_ = std::make_shared<std::set<std::string>>();
};

}  // namespace tz
