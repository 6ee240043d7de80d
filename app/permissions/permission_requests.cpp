#include "app/permissions/permission_requests.h"

#include <utility>

#include "app/analytics/analytics.h"
#include "utils/core/environment.h"

namespace tz {
namespace {

void logOnce(const PermissionRequests::Environment& environment, std::string name,
             std::string parameter, std::string value) {
  auto analytics = environment.analytics ? environment.analytics() : nullptr;
  if (!analytics) return;
  analytics->log(AnalyticsEvent::plain(std::move(name), {{std::move(parameter), std::move(value)}},
                                       /*unique=*/true));
}

}  // namespace

PermissionRequests::Environment PermissionRequests::live() {
  return {PermissionCenter::shared(), [] { return Analytics::shared(); },
          [] { return tz::Environment::isPreview(); }};
}

PermissionRequests::PermissionRequests(Environment environment)
    : environment_(std::move(environment)) {}

void PermissionRequests::requestCaptureAccess(CaptureMediaType type,
                                              std::function<void(bool)> completion) const {
  if (environment_.isRunningForPreviews && environment_.isRunningForPreviews()) {
    completion(true);
    return;
  }
  const auto kind =
      type == CaptureMediaType::audio ? PermissionKind::microphone : PermissionKind::camera;
  const auto status = environment_.center->status(kind);
  if (status != PermissionStatus::notDetermined) {
    completion(status == PermissionStatus::authorized);
    return;
  }
  auto environment = environment_;
  environment_.center->request(kind, [environment, type, completion](PermissionStatus answer) {
    const bool granted = answer == PermissionStatus::authorized;
    logOnce(environment, type == CaptureMediaType::audio ? "Mic Permision" : "Camera Permision",
            "Granted", granted ? "true" : "false");
    completion(granted);
  });
}

void PermissionRequests::requestPhotoLibraryAccess(
    std::function<void(PermissionStatus)> completion) const {
  if (environment_.isRunningForPreviews && environment_.isRunningForPreviews()) {
    completion(PermissionStatus::authorized);
    return;
  }
  const auto status = environment_.center->status(PermissionKind::photos);
  if (status != PermissionStatus::notDetermined) {
    completion(status);
    return;
  }
  auto environment = environment_;
  environment_.center->request(
      PermissionKind::photos, [environment, completion](PermissionStatus answer) {
        logOnce(environment, "Photos Permision", "Status", photosStatusText(answer));
        completion(answer);
      });
}

// The analytics text is the status's raw value.
std::string photosStatusText(PermissionStatus status) { return rawValue(status); }

}  // namespace tz
