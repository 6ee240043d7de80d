#include "media/speech_authorization.h"

#include "dispatch/main_queue.h"
#include "foundation/data_root.h"
#include "foundation/file_manager.h"
#include "foundation/json.h"

namespace tz {

using Status = SpeechRecognizerAuthorizationStatus;

std::string rawValue(Status status) {
  switch (status) {
    case Status::denied:
      return "denied";
    case Status::restricted:
      return "restricted";
    case Status::authorized:
      return "authorized";
    default:
      return "notDetermined";
  }
}

std::optional<Status> speechStatusFromRawValue(const std::string& raw) {
  for (Status status :
       {Status::notDetermined, Status::denied, Status::restricted, Status::authorized}) {
    if (rawValue(status) == raw) return status;
  }
  return std::nullopt;
}

std::filesystem::path FileSpeechAuthorizationStore::defaultPath() {
  return dataRoot() / "permissions" / "speech-recognition.json";
}

FileSpeechAuthorizationStore::FileSpeechAuthorizationStore(std::filesystem::path path)
    : path_(std::move(path)) {}

Status FileSpeechAuthorizationStore::status() const {
  auto data = FileManager::contents(path_);
  if (!data) return Status::notDetermined;
  try {
    const Json json = parseJson(*data);
    if (json.is_object() && json.contains("status") && json["status"].is_string()) {
      return speechStatusFromRawValue(json["status"].get<std::string>())
          .value_or(Status::notDetermined);
    }
  } catch (const std::exception&) {
  }
  return Status::notDetermined;
}

void FileSpeechAuthorizationStore::setStatus(Status status) {
  FileManager::createDirectory(path_.parent_path());
  FileManager::writeAtomically(path_, jsonData(Json{{"status", rawValue(status)}}));
}

SpeechAuthorizationCenter& SpeechAuthorizationCenter::shared() {
  static SpeechAuthorizationCenter center(std::make_shared<FileSpeechAuthorizationStore>(),
                                          [](std::function<void(bool)> answer) { answer(true); });
  return center;
}

SpeechAuthorizationCenter::SpeechAuthorizationCenter(
    std::shared_ptr<SpeechAuthorizationStore> store, Prompt prompt)
    : store_(std::move(store)), prompt_(std::move(prompt)), subject_(store_->status()) {}

Status SpeechAuthorizationCenter::authorizationStatus() const { return store_->status(); }

void SpeechAuthorizationCenter::setPrompt(Prompt prompt) {
  std::lock_guard lock(mutex_);
  prompt_ = std::move(prompt);
}

void SpeechAuthorizationCenter::store(Status status) {
  try {
    store_->setStatus(status);
  } catch (const std::exception&) {
    // Not kept across runs; this run still uses the answer.
  }
  subject_.send(status);
}

void SpeechAuthorizationCenter::requestAuthorization(std::function<void(Status)> handler) {
  const Status current = authorizationStatus();
  auto reply = [handler](Status status) {
    MainQueue::shared().async([handler, status] {
      if (handler) handler(status);
    });
  };
  if (current != Status::notDetermined) {
    reply(current);
    return;
  }
  Prompt prompt;
  {
    std::lock_guard lock(mutex_);
    prompt = prompt_;
  }
  if (!prompt) {
    reply(current);
    return;
  }
  prompt([this, reply](bool granted) {
    const Status answer = granted ? Status::authorized : Status::denied;
    MainQueue::shared().async([this, answer, reply] {
      store(answer);
      reply(answer);
    });
  });
}

}  // namespace tz
