#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/analytics/analytics.h"
#include "app/files/files.h"
#include "app/remote_settings/remote_settings.h"
#include "chat/conversation/chat_error.h"
#include "chat/conversation/chat_view_model_state.h"
#include "chat/conversation/model_setup.h"
#include "chat/history/chat_history.h"
#include "chat/model/chat.h"
#include "combine/observable_object.h"
#include "combine/published.h"
#include "dispatch/task.h"
#include "utils/core/has_cancellables.h"

namespace tz {

// What a chat view model works with; the app passes its own services.
struct ChatViewModelServices {
  // The app clock: a chat's modified date after each answer.
  std::function<Date()> date = [] { return Date::now(); };
  // Read once, when the view model is made: backend, model name and the
  // maximum of output tokens.
  RemoteSettingsClient<RemoteSettings> remoteSettings =
      RemoteSettingsClient<RemoteSettings>::constant(RemoteSettings{});
  // Receives "Message Sent", "Message Response Generated" and
  // "Message Response Error"; null logs nothing.
  std::shared_ptr<Analytics> analytics;
  // Saves the chat after every answer; null saves nothing.
  std::shared_ptr<ChatHistory> history;
  // Reads attachment images.
  Files files = Files::live();
  // Offered after every answer; its answer is ignored. Empty: nothing.
  std::function<bool()> requestReviewIfNeeded;
  // Where the model's requests go.
  ModelConnection connection;
};

// The model behind one conversation on screen: the messages shown, the saved
// chat, and whether an answer is awaited or failed. Everything runs on the
// main queue.
//
// The saved chat grows only by whole exchanges (the request and its answer,
// when the answer arrives); a message whose request failed or was stopped
// stays shown but is neither saved nor sent with later requests. Generation
// is one cancellable task at a time; a newer one cancels the older.
//
// Regenerating or answering a trailing user message again keeps the exchange
// (or message) being replaced in the saved chat until the new answer arrives,
// so a failed or stopped attempt loses nothing from the chat on disk. When
// the attempt is stopped, or given up for another message, the kept messages
// are shown again: what is shown, sent and saved stays the same conversation.
class ChatViewModel : public ObservableObject,
                      public HasCancellables,
                      public std::enable_shared_from_this<ChatViewModel> {
 public:
  using State = ChatViewModelState;
  using Services = ChatViewModelServices;
  using ChatError = tz::ChatError;

  // Made with the chat and the current remote settings; the model object is
  // made now and kept.
  static std::shared_ptr<ChatViewModel> make(Chat chat, Services services);
  ~ChatViewModel() override;

  // What the screen shows under the messages. The chat screen sets it to
  // normal itself when the user stops a generation (see stop()).
  Published<State> state{this, State::normal()};
  // The shown messages: the chat's visible ones plus those sent since.
  Published<std::vector<Message>> messages{this, {}};

  // The shown messages as one shared list that stays the same object until
  // `messages` changes: a screen reads them at each update without a copy.
  std::shared_ptr<const std::vector<Message>> sharedMessages() const;

  // The saved conversation as it would be stored now. While an answer for a
  // trailing message is awaited, the messages it will replace are still in
  // it.
  const Chat& chat() const { return chat_; }
  // The saved conversation that requests are built on: chat() without the
  // messages awaiting replacement.
  std::vector<Message> conversation() const;
  // The latest generation; nothing until the first one starts.
  const std::optional<Task>& task() const { return task_; }
  const GenerativeModel& model() const { return *model_; }

  // Cancels any generation, shows the new chat from a normal state, then
  // answers its trailing user message (resendLastUser); returns that answer.
  bool setChat(Chat chat);
  // Shows a new user message and asks for its answer.
  void send(std::string text, std::optional<ImageAttachment> image);
  // Asks for the message's answer, cancelling the running generation. The
  // state keeps its value until the request starts, one turn later.
  void generate(const Message& message);
  // Asks again for the last shown message when it is the user's; otherwise
  // reports "last history message is not user generated".
  void retry();
  // Drops the last answer from the screen and asks again for the user
  // message before it; reports "last message is not model generated" when
  // the saved conversation does not end with the model's message.
  void regenerate();
  // When the saved conversation ends with a user message, asks for its
  // answer and returns true; otherwise false and nothing changes.
  bool resendLastUser();
  // Whether the screen offers to regenerate this message: it is the model's,
  // the last shown one, and follows a user-generated message.
  bool isRegeneratable(const Message& message) const;
  // What the chat screen does on stop: cancels the task, state normal. A
  // stopped regenerate shows the answer it was to replace again.
  void stop();

  // The events this view model logs.
  static constexpr const char* kMessageSentEvent = "Message Sent";
  static constexpr const char* kResponseGeneratedEvent = "Message Response Generated";
  static constexpr const char* kResponseErrorEvent = "Message Response Error";
  static constexpr const char* kDescriptionParameter = "Description";

 private:
  // One started generation and what it answers.
  struct Generation {
    std::uint64_t id = 0;
    std::uint64_t chatEpoch = 0;
    Message message;
  };
  // A tail of the saved chat that the answer to `messageId` replaces.
  struct PendingReplacement {
    std::size_t start = 0;
    std::optional<std::string> messageId;
  };

  ChatViewModel(Chat chat, Services services);

  void run(const Generation& generation, const Task& task);
  void finish(const Generation& generation, const GenerativeModel::Result& result);
  void handleResponse(const Generation& generation, const GenerateContentResponse& response);
  void handleError(const Generation& generation, const Error& error);
  // True while no newer generation has started and the chat is the same.
  bool isCurrent(const Generation& generation) const;
  // Ends a pending replacement: its messages stay in the chat for good and
  // are shown again after the message that was asked again.
  void keepReplacedMessages();
  std::size_t conversationSize() const;
  void log(const std::string& name, AnalyticsEvent::Parameters parameters = {}) const;

  Chat chat_;
  Services services_;
  std::shared_ptr<const GenerativeModel> model_;
  std::optional<Task> task_;
  std::optional<PendingReplacement> pending_;
  std::uint64_t lastGeneration_ = 0;
  // The generation the user stopped; an answer that still arrives is dropped.
  std::uint64_t stoppedGeneration_ = 0;
  std::uint64_t chatEpoch_ = 0;
};

}  // namespace tz
