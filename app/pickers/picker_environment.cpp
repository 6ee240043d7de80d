/*
 * Gathers the live permission requests, the system's cameras and the shared file chooser.
 */
#include "app/pickers/picker_environment.h"

namespace tz {

PickerEnvironment PickerEnvironment::live() {
  return {PermissionRequests(PermissionRequests::live()), CaptureDeviceProvider::system(),
          FileChooser::shared()};
}

}  // namespace tz
