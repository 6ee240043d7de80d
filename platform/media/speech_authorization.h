#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "combine/publisher.h"
#include "combine/subject.h"

namespace tz {

enum class SpeechRecognizerAuthorizationStatus { notDetermined, denied, restricted, authorized };

std::string rawValue(SpeechRecognizerAuthorizationStatus status);
std::optional<SpeechRecognizerAuthorizationStatus> speechStatusFromRawValue(const std::string& raw);

// Where the user's answer is kept.
class SpeechAuthorizationStore {
 public:
  virtual ~SpeechAuthorizationStore() = default;
  virtual SpeechRecognizerAuthorizationStatus status() const = 0;
  virtual void setStatus(SpeechRecognizerAuthorizationStatus status) = 0;
};

// The answer in a small JSON file ({"status": "authorized"}), written
// atomically. A missing or unreadable file reads as not determined.
class FileSpeechAuthorizationStore : public SpeechAuthorizationStore {
 public:
  // "permissions/speech-recognition.json" in the app's data folder.
  static std::filesystem::path defaultPath();

  explicit FileSpeechAuthorizationStore(std::filesystem::path path = defaultPath());
  SpeechRecognizerAuthorizationStatus status() const override;
  // Throws Error when the file cannot be written.
  void setStatus(SpeechRecognizerAuthorizationStatus status) override;

 private:
  std::filesystem::path path_;
};

// Keeps the speech-recognition permission and asks for it once.
class SpeechAuthorizationCenter {
 public:
  // Asks the user; calls its argument once with the answer, on any thread.
  using Prompt = std::function<void(std::function<void(bool granted)>)>;

  // Over the file store; the default prompt grants at once, since the
  // recogniser runs offline and no audio leaves the machine. The window's
  // permission alert replaces it with setPrompt.
  static SpeechAuthorizationCenter& shared();

  SpeechAuthorizationCenter(std::shared_ptr<SpeechAuthorizationStore> store, Prompt prompt);

  SpeechRecognizerAuthorizationStatus authorizationStatus() const;
  // The current status at once, then every change.
  Publisher<SpeechRecognizerAuthorizationStatus> statusPublisher() const {
    return subject_.publisher();
  }
  void setPrompt(Prompt prompt);

  // Not determined: prompts and stores the answer; otherwise answers the
  // stored status. The handler runs on the main queue.
  void requestAuthorization(std::function<void(SpeechRecognizerAuthorizationStatus)> handler);

 private:
  void store(SpeechRecognizerAuthorizationStatus status);

  std::shared_ptr<SpeechAuthorizationStore> store_;
  mutable std::mutex mutex_;
  Prompt prompt_;
  CurrentValueSubject<SpeechRecognizerAuthorizationStatus> subject_;
};

}  // namespace tz
