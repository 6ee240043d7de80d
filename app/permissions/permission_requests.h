#pragma once

#include <functional>
#include <memory>
#include <string>

#include "combine/cancellable.h"
#include "system/permission_center.h"

namespace tz {

class Analytics;

// The media a capture device records.
enum class CaptureMediaType { audio, video };

// Asks for camera, microphone and photo-library access through the
// permission centre, and reports the user's first answer of each kind to
// analytics once per installation ("Camera Permision", "Mic Permision",
// "Photos Permision", spelt as the analytics expect them).
class PermissionRequests {
 public:
  struct Services {
    std::shared_ptr<PermissionCenter> center;
    std::function<std::shared_ptr<Analytics>()> analytics;
    std::function<bool()> isRunningForPreviews;
  };
  // The shared centre, the shared analytics and the environment's preview check.
  static Services live();

  explicit PermissionRequests(Services services);

  // True when capture of the media is allowed; asks when undecided.
  void requestCaptureAccess(CaptureMediaType type, std::function<void(bool)> completion) const;
  // Calls `changed` with whether capture of the media is allowed each time
  // its answer changes (a prompt answered, the settings page), on the
  // changing thread, until the result is cancelled.
  AnyCancellable observeCaptureAccess(CaptureMediaType type,
                                      std::function<void(bool)> changed) const;
  // The photo library's status after asking when undecided.
  void requestPhotoLibraryAccess(std::function<void(PermissionStatus)> completion) const;

 private:
  Services services_;
};

// The analytics text of a photo-library status: "not-determined",
// "restricted", "denied", "authorized" or "limited".
std::string photosStatusText(PermissionStatus status);

}  // namespace tz
