#pragma once

#include <memory>

#include "app/permissions/permission_requests.h"
#include "media/capture_device_provider.h"
#include "system/file_chooser.h"

namespace tz {

// What the camera and photo pickers ask: permissions, the cameras and the
// desktop's file chooser.
struct PickerServices {
  PermissionRequests permissions;
  CaptureDeviceProvider cameras;
  std::shared_ptr<FileChooser> fileChooser;

  // The shared permission requests, the system's cameras and the shared
  // file chooser.
  static PickerServices live();
};

}  // namespace tz
