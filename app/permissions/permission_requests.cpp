/*
 * Wraps the permission centre with a preview short-cut and first-answer analytics. Each request
 * returns a preset grant when the preview check says so, and the centre's current status when it
 * is already decided. Only an undecided status makes it ask the centre, log the answer through
 * logOnce and pass it on. observeCaptureAccess narrows the centre's change observer to one kind
 * and returns a cancellable that removes it.
 */
#include "app/permissions/permission_requests.h"

#include <utility>

#include "app/analytics/analytics.h"
#include "utils/core/environment.h"

namespace tz {
namespace {

void logOnce(const PermissionRequests::Services& services, std::string name, std::string parameter,
             std::string value) {
  // A missing provider or a null analytics object drops the event silently.
  auto analytics = services.analytics ? services.analytics() : nullptr;
  if (!analytics) return;
  analytics->log(AnalyticsEvent::plain(std::move(name), {{std::move(parameter), std::move(value)}},
                                       /*unique=*/true));
}

}  // namespace

PermissionRequests::Services PermissionRequests::live() {
  return {PermissionCenter::shared(), [] { return Analytics::shared(); },
          [] { return tz::Environment::isPreview(); }};
}

PermissionRequests::PermissionRequests(Services services) : services_(std::move(services)) {}

namespace {

PermissionKind captureKind(CaptureMediaType type) {
  // Every type other than audio maps to camera, so video asks for camera access.
  return type == CaptureMediaType::audio ? PermissionKind::microphone : PermissionKind::camera;
}

}  // namespace

void PermissionRequests::requestCaptureAccess(CaptureMediaType type,
                                              std::function<void(bool)> completion) const {
  // An unset preview check counts as not previewing.
  if (services_.isRunningForPreviews && services_.isRunningForPreviews()) {
    completion(true);
    return;
  }
  const auto kind = captureKind(type);
  const auto status = services_.center->status(kind);
  if (status != PermissionStatus::notDetermined) {
    completion(status == PermissionStatus::authorized);
    return;
  }
  // The services are copied into the callback, which does not capture this object, so the answer
  // can still be logged and passed on if the requests object is gone by then.
  auto services = services_;
  services_.center->request(kind, [services, type, completion](PermissionStatus answer) {
    const bool granted = answer == PermissionStatus::authorized;
    logOnce(services, type == CaptureMediaType::audio ? "Mic Permision" : "Camera Permision",
            "Granted", granted ? "true" : "false");
    completion(granted);
  });
}

AnyCancellable PermissionRequests::observeCaptureAccess(CaptureMediaType type,
                                                        std::function<void(bool)> changed) const {
  const auto center = services_.center;
  const auto kind = captureKind(type);
  // The observer sees changes of every kind; only those of this kind reach `changed`, as whether
  // the status is authorized.
  const int token = center->addObserver(
      [kind, changed = std::move(changed)](PermissionKind changedKind, PermissionStatus status) {
        if (changedKind == kind) changed(status == PermissionStatus::authorized);
      });
  // The cancellable holds its own copy of the centre's shared pointer and removes the observer by
  // its token.
  return AnyCancellable([center, token] { center->removeObserver(token); });
}

void PermissionRequests::requestPhotoLibraryAccess(
    std::function<void(PermissionStatus)> completion) const {
  if (services_.isRunningForPreviews && services_.isRunningForPreviews()) {
    completion(PermissionStatus::authorized);
    return;
  }
  const auto status = services_.center->status(PermissionKind::photos);
  if (status != PermissionStatus::notDetermined) {
    completion(status);
    return;
  }
  auto services = services_;
  services_.center->request(
      PermissionKind::photos, [services, completion](PermissionStatus answer) {
        logOnce(services, "Photos Permision", "Status", photosStatusText(answer));
        completion(answer);
      });
}

// The analytics text is the status's raw value.
std::string photosStatusText(PermissionStatus status) { return rawValue(status); }

}  // namespace tz
