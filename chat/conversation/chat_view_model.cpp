#include "chat/conversation/chat_view_model.h"

#include <algorithm>
#include <span>
#include <utility>

#include "chat/conversation/generation_error_mapping.h"
#include "chat/conversation/request_contents.h"
#include "chat/model/text_repair.h"
#include "dispatch/main_queue.h"
#include "foundation/uuid.h"
#include "services/http/url_error.h"
#include "utils/core/soft_assertion.h"

namespace tz {

std::shared_ptr<ChatViewModel> ChatViewModel::make(Chat chat, Services services) {
  return std::shared_ptr<ChatViewModel>(new ChatViewModel(std::move(chat), std::move(services)));
}

ChatViewModel::ChatViewModel(Chat chat, Services services)
    : chat_(std::move(chat)), services_(std::move(services)) {
  repairTexts(chat_);
  messages = chat_.visibleMessages();
  RemoteSettings settings =
      services_.remoteSettings.value ? services_.remoteSettings.value() : RemoteSettings{};
  model_ = makeChatModel(settings.geminiBackend, settings.geminiModel, std::nullopt,
                         settings.chatMaxOutputTokens, services_.connection);
}

ChatViewModel::~ChatViewModel() = default;

std::shared_ptr<const std::vector<Message>> ChatViewModel::sharedMessages() const {
  return messages.shared();
}

std::size_t ChatViewModel::conversationSize() const {
  if (!pending_) return chat_.messages.size();
  return std::min(pending_->start, chat_.messages.size());
}

std::vector<Message> ChatViewModel::conversation() const {
  auto end = chat_.messages.begin() + static_cast<std::ptrdiff_t>(conversationSize());
  return std::vector<Message>(chat_.messages.begin(), end);
}

bool ChatViewModel::setChat(Chat chat) {
  if (task_) task_->cancel();
  state = State::normal();
  chat_ = std::move(chat);
  repairTexts(chat_);
  messages = chat_.visibleMessages();
  pending_.reset();
  // Results of generations for the previous chat no longer reach this one.
  ++chatEpoch_;
  return resendLastUser();
}

void ChatViewModel::send(std::string text, std::optional<ImageAttachment> image) {
  // Pasted or dictated text may hold bytes that are not UTF-8; such a chat
  // could never be written.
  Message message{UUID::random().uuidString(), Message::Role::user, std::nullopt,
                  repairedUtf8(text),          std::move(image),    Message::Type::generated};
  auto shown = messages.value();
  shown.push_back(message);
  messages = std::move(shown);
  log(kMessageSentEvent);
  generate(message);
}

void ChatViewModel::generate(const Message& message) {
  if (task_) task_->cancel();
  // A tail kept for another message's answer now stays in the chat for good.
  if (pending_ && pending_->messageId != message.id) keepReplacedMessages();
  Task task;
  task_ = task;
  Generation generation{++lastGeneration_, chatEpoch_, message};
  MainQueue::shared().async(
      [self = shared_from_this(), generation, task] { self->run(generation, task); });
}

void ChatViewModel::run(const Generation& generation, const Task& task) {
  if (task.isCancelled()) {
    // Superseded or stopped before it began: it ends as a cancelled request.
    finish(generation, GenerateContentError::internal(URLError::make(URLError::cancelled)));
    task.markFinished();
    return;
  }
  std::vector<ModelContent> contents;
  if (generation.message.image) {
    auto content = imageMessageContent(generation.message, services_.files);
    if (!content) {
      handleError(generation, makeError(ChatError::unknown));
      task.markFinished();
      return;
    }
    contents.push_back(std::move(*content));
  } else {
    contents = conversationContents(
        std::span<const Message>(chat_.messages.data(), conversationSize()), generation.message);
  }
  if (isCurrent(generation)) state = State::pending();
  model_->generateContent(
      std::move(contents), task.token(),
      [self = shared_from_this(), generation, task](GenerativeModel::Result result) mutable {
        // Everything moves into the main-queue work, so the view model is
        // only ever released on the main queue.
        MainQueue::shared().async(
            [self = std::move(self), generation = std::move(generation),
             result = std::move(result)] { self->finish(generation, result); });
        task.markFinished();
      });
}

void ChatViewModel::finish(const Generation& generation, const GenerativeModel::Result& result) {
  if (generation.id == stoppedGeneration_ &&
      std::holds_alternative<GenerateContentResponse>(result)) {
    // A stopped regenerate answered before its transfer ended: the answer it
    // was to replace is back on screen, so this one is dropped.
    log(kResponseErrorEvent,
        {{kDescriptionParameter,
          generationFailure(GenerateContentError::internal(URLError::make(URLError::cancelled)))
              .description}});
    return;
  }
  if (generation.chatEpoch != chatEpoch_) {
    // The chat was replaced meanwhile: an answer is not put into the new
    // chat, a failure is still reported.
    if (const auto* error = std::get_if<GenerateContentError>(&result)) {
      log(kResponseErrorEvent, {{kDescriptionParameter, generationFailure(*error).description}});
    }
    return;
  }
  if (const auto* response = std::get_if<GenerateContentResponse>(&result)) {
    handleResponse(generation, *response);
  } else {
    handleError(generation, std::get<GenerateContentError>(result));
  }
}

void ChatViewModel::handleResponse(const Generation& generation,
                                   const GenerateContentResponse& response) {
  auto text = response.text();
  if (!text) {
    handleError(generation, makeError(ChatError::unknown));
    return;
  }
  Message answer{UUID::random().uuidString(),
                 Message::Role::model,
                 std::nullopt,
                 std::move(*text),
                 std::nullopt,
                 Message::Type::generated};
  auto shown = messages.value();
  shown.push_back(answer);
  messages = std::move(shown);

  if (pending_ && pending_->messageId == generation.message.id) {
    chat_.messages.resize(std::min(pending_->start, chat_.messages.size()));
    pending_.reset();
  }
  chat_.messages.push_back(generation.message);
  chat_.messages.push_back(std::move(answer));
  chat_.meta.modifiedDate = services_.date();
  chat_.updateMetaMessage();
  if (isCurrent(generation)) state = State::normal();
  log(kResponseGeneratedEvent);
  if (services_.requestReviewIfNeeded) services_.requestReviewIfNeeded();
  if (services_.history) services_.history->saveOrDiscard(chat_, true);
}

void ChatViewModel::handleError(const Generation& generation, const Error& error) {
  GenerationFailure failure = generationFailure(error);
  // A generation that a newer one replaced leaves the state to the newer one.
  if (isCurrent(generation)) state = failure.state;
  log(kResponseErrorEvent, {{kDescriptionParameter, failure.description}});
}

bool ChatViewModel::isCurrent(const Generation& generation) const {
  return generation.id == lastGeneration_ && generation.chatEpoch == chatEpoch_;
}

void ChatViewModel::retry() {
  auto shown = messages.value();
  if (shown.empty() || shown.back().role != Message::Role::user) {
    softAssertionFailure("last history message is not user generated");
    return;
  }
  generate(shown.back());
}

void ChatViewModel::regenerate() {
  std::size_t size = conversationSize();
  if (size == 0 || chat_.messages[size - 1].role != Message::Role::model) {
    softAssertionFailure("last message is not model generated");
    return;
  }
  auto shown = messages.value();
  if (!shown.empty()) shown.pop_back();
  messages = std::move(shown);
  // The answer leaves the saved chat only when its replacement arrives.
  pending_ = PendingReplacement{size - 1, std::nullopt};
  resendLastUser();
}

bool ChatViewModel::resendLastUser() {
  std::size_t size = conversationSize();
  if (size == 0 || chat_.messages[size - 1].role != Message::Role::user) return false;
  Message message = chat_.messages[size - 1];
  pending_ = PendingReplacement{size - 1, message.id};
  generate(message);
  return true;
}

bool ChatViewModel::isRegeneratable(const Message& message) const {
  if (message.role != Message::Role::model) return false;
  const std::shared_ptr<const std::vector<Message>> list = sharedMessages();
  const std::vector<Message>& shown = *list;
  return shown.size() >= 2 && shown.back() == message && shown[shown.size() - 2].isUserGenerated();
}

void ChatViewModel::stop() {
  // A late answer to a stopped regenerate would repeat its question.
  if (pending_ && task_ && !task_->isFinished()) stoppedGeneration_ = lastGeneration_;
  if (task_) task_->cancel();
  state = State::normal();
  keepReplacedMessages();
}

void ChatViewModel::keepReplacedMessages() {
  if (!pending_) return;
  const std::size_t start = std::min(pending_->start, chat_.messages.size());
  pending_.reset();
  if (start >= chat_.messages.size()) return;
  // The tail starts with the user message that was asked again; it is still
  // shown. What followed it goes back on screen right after it.
  auto shown = messages.value();
  const std::string& askedId = chat_.messages[start].id;
  auto asked = std::find_if(shown.rbegin(), shown.rend(),
                            [&](const Message& message) { return message.id == askedId; });
  auto at = asked == shown.rend() ? shown.end() : asked.base();
  std::vector<Message> back;
  for (std::size_t i = start + (asked == shown.rend() ? 0 : 1); i < chat_.messages.size(); ++i) {
    const Message& kept = chat_.messages[i];
    if (kept.type == Message::Type::system) continue;
    const bool isShown = std::any_of(shown.begin(), shown.end(),
                                     [&](const Message& message) { return message.id == kept.id; });
    if (!isShown) back.push_back(kept);
  }
  if (back.empty()) return;
  shown.insert(at, back.begin(), back.end());
  messages = std::move(shown);
}

void ChatViewModel::log(const std::string& name, AnalyticsEvent::Parameters parameters) const {
  if (services_.analytics)
    services_.analytics->log(AnalyticsEvent::plain(name, std::move(parameters)));
}

}  // namespace tz
