/*
 * Sets a camera's torch under the device's configuration lock, doing nothing without a torch.
 */
#include "media/capture_device.h"

namespace tz {

void applyTorchMode(CaptureDevice& device, TorchMode mode) {
  if (!device.hasTorch()) return;
  device.lockForConfiguration();
  device.setTorchMode(mode);
  device.unlockForConfiguration();
}

}  // namespace tz
