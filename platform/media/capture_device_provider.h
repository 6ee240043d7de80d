#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "media/capture_device.h"

namespace tz {

// Where cameras come from: the machine's, a file source, or a fixed list.
struct CaptureDeviceProvider {
  std::function<std::vector<std::shared_ptr<CaptureDevice>>()> devices;

  // $TEZMO_CAMERA_SOURCE (an image file, or a folder of them) when set, else
  // the machine's cameras through Qt Multimedia.
  static CaptureDeviceProvider system();
  // The machine's cameras; none without a Qt application or a camera.
  static CaptureDeviceProvider qtCameras();
  // One back camera that shows the image file, or the folder's images.
  static CaptureDeviceProvider fileSource(std::filesystem::path path);
  static CaptureDeviceProvider constant(std::vector<std::shared_ptr<CaptureDevice>> devices);
};

// The provider's devices of `types` at `position` (unspecified: any), ordered
// by the position of their type in `types`.
std::vector<std::shared_ptr<CaptureDevice>> discoverCaptureDevices(
    const CaptureDeviceProvider& provider, const std::vector<CaptureDeviceType>& types,
    CaptureDevicePosition position);

// The first back camera, else the first camera; nothing without one.
std::shared_ptr<CaptureDevice> defaultVideoDevice(const CaptureDeviceProvider& provider);

}  // namespace tz
