/*
 * Assembles the live permission requests, the system's cameras and the shared file chooser.
 */
#include "app/pickers/picker_services.h"

namespace tz {

PickerServices PickerServices::live() {
  return {PermissionRequests(PermissionRequests::live()), CaptureDeviceProvider::system(),
          FileChooser::shared()};
}

}  // namespace tz
