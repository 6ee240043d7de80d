#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "combine/publisher.h"
#include "combine/subject.h"
#include "system/permission_center.h"

namespace tz {

enum class SpeechRecognizerAuthorizationStatus { notDetermined, denied, restricted, authorized };

std::string rawValue(SpeechRecognizerAuthorizationStatus status);
std::optional<SpeechRecognizerAuthorizationStatus> speechStatusFromRawValue(const std::string& raw);

// The speech-recognition permission as the permission centre keeps it (kind
// speechRecognition): the centre stores the answer, asks the user once with
// its prompter, and its settings page can change the answer later.
class SpeechAuthorizationCenter {
 public:
  // Over the process's permission centre.
  static SpeechAuthorizationCenter& shared();

  explicit SpeechAuthorizationCenter(std::shared_ptr<PermissionCenter> center);
  ~SpeechAuthorizationCenter();
  SpeechAuthorizationCenter(const SpeechAuthorizationCenter&) = delete;
  SpeechAuthorizationCenter& operator=(const SpeechAuthorizationCenter&) = delete;

  SpeechRecognizerAuthorizationStatus authorizationStatus() const;
  // The current status at once, then every change (on the changing thread).
  Publisher<SpeechRecognizerAuthorizationStatus> statusPublisher() const {
    return subject_.publisher();
  }

  // Not determined: the centre asks the user; otherwise answers the kept
  // status. The handler runs on the main queue.
  void requestAuthorization(std::function<void(SpeechRecognizerAuthorizationStatus)> handler);

 private:
  std::shared_ptr<PermissionCenter> center_;
  CurrentValueSubject<SpeechRecognizerAuthorizationStatus> subject_;
  int observer_ = 0;
};

}  // namespace tz
