#include "media/speech_authorization.h"

#include <utility>

#include "dispatch/main_queue.h"

namespace tz {

using Status = SpeechRecognizerAuthorizationStatus;

namespace {

Status speechStatus(PermissionStatus status) {
  switch (status) {
    case PermissionStatus::denied:
      return Status::denied;
    case PermissionStatus::restricted:
      return Status::restricted;
    case PermissionStatus::authorized:
    case PermissionStatus::limited:
      return Status::authorized;
    case PermissionStatus::notDetermined:
      break;
  }
  return Status::notDetermined;
}

}  // namespace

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

SpeechAuthorizationCenter& SpeechAuthorizationCenter::shared() {
  static SpeechAuthorizationCenter center(PermissionCenter::shared());
  return center;
}

SpeechAuthorizationCenter::SpeechAuthorizationCenter(std::shared_ptr<PermissionCenter> center)
    : center_(std::move(center)),
      subject_(speechStatus(center_->status(PermissionKind::speechRecognition))) {
  // The observer holds the subject, not the centre, so a late call is harmless.
  observer_ =
      center_->addObserver([subject = subject_](PermissionKind kind, PermissionStatus status) {
        if (kind == PermissionKind::speechRecognition) subject.send(speechStatus(status));
      });
}

SpeechAuthorizationCenter::~SpeechAuthorizationCenter() { center_->removeObserver(observer_); }

Status SpeechAuthorizationCenter::authorizationStatus() const {
  return speechStatus(center_->status(PermissionKind::speechRecognition));
}

void SpeechAuthorizationCenter::requestAuthorization(std::function<void(Status)> handler) {
  center_->request(PermissionKind::speechRecognition, [handler](PermissionStatus answer) {
    MainQueue::shared().async([handler, status = speechStatus(answer)] {
      if (handler) handler(status);
    });
  });
}

}  // namespace tz
