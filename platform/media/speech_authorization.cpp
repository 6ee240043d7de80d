/*
 * Maps the permission centre's speech-recognition status onto SpeechRecognizerAuthorizationStatus
 * and converts it to and from raw strings through one table. A CurrentValueSubject is kept in step
 * with the centre by an observer added in the constructor and removed in the destructor. Requests
 * go through the centre, and their answer is delivered on the main queue.
 */
#include "media/speech_authorization.h"

#include <utility>

#include "dispatch/main_queue.h"
#include "foundation/raw_value_table.h"

namespace tz {

using Status = SpeechRecognizerAuthorizationStatus;

namespace {

// Used in both directions, by rawValue() and by speechStatusFromRawValue().
constexpr std::pair<Status, std::string_view> kStatuses[] = {
    {Status::notDetermined, "notDetermined"},
    {Status::denied, "denied"},
    {Status::restricted, "restricted"},
    {Status::authorized, "authorized"},
};

Status speechStatus(PermissionStatus status) {
  switch (status) {
    case PermissionStatus::denied:
      return Status::denied;
    case PermissionStatus::restricted:
      return Status::restricted;
    case PermissionStatus::authorized:
    // A limited grant is reported as authorized.
    case PermissionStatus::limited:
      return Status::authorized;
    // notDetermined, and any value not listed above, become notDetermined.
    case PermissionStatus::notDetermined:
      break;
  }
  return Status::notDetermined;
}

}  // namespace

std::string rawValue(Status status) { return std::string(rawValueIn(kStatuses, status)); }

std::optional<Status> speechStatusFromRawValue(const std::string& raw) {
  return caseIn(kStatuses, raw);
}

SpeechAuthorizationCenter& SpeechAuthorizationCenter::shared() {
  // Built on first use.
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

// Once removed, the centre no longer calls the observer.
SpeechAuthorizationCenter::~SpeechAuthorizationCenter() { center_->removeObserver(observer_); }

Status SpeechAuthorizationCenter::authorizationStatus() const {
  return speechStatus(center_->status(PermissionKind::speechRecognition));
}

void SpeechAuthorizationCenter::requestAuthorization(std::function<void(Status)> handler) {
  center_->request(PermissionKind::speechRecognition, [handler](PermissionStatus answer) {
    // The answer is converted on the centre's thread, and the handler runs later on the main
    // queue. A null handler is skipped.
    MainQueue::shared().async([handler, status = speechStatus(answer)] {
      if (handler) handler(status);
    });
  });
}

}  // namespace tz
