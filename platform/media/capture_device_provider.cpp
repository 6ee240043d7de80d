/*
 * Builds camera providers, each holding a function that lists devices when called, and picks
 * devices from them. system uses a file source when TEZMO_CAMERA_SOURCE is set and non-empty, and
 * the Qt cameras otherwise. discoverCaptureDevices and defaultVideoDevice call the provider's
 * function once per call and filter that one list.
 */
#include "media/capture_device_provider.h"

#include <algorithm>
#include <cstdlib>

#include "media/detail/qt_capture.h"
#include "media/file_camera_device.h"

namespace tz {

CaptureDeviceProvider CaptureDeviceProvider::system() {
  const char* source = std::getenv("TEZMO_CAMERA_SOURCE");
  // A variable that is set but empty counts as unset.
  if (source && *source) return fileSource(source);
  return qtCameras();
}

CaptureDeviceProvider CaptureDeviceProvider::qtCameras() {
  return {[] { return detail::qtCameraDevices(); }};
}

CaptureDeviceProvider CaptureDeviceProvider::fileSource(std::filesystem::path path) {
  // The device is made once here and shared by every call of the provider, so repeated listings
  // return the same object.
  auto device = std::make_shared<FileCameraDevice>(path);
  return {[device, path]() -> std::vector<std::shared_ptr<CaptureDevice>> {
    std::error_code error;
    // The path is checked on each listing, so the list is empty while the path is missing. The
    // error_code overload treats a path that cannot be checked as missing instead of throwing.
    if (!std::filesystem::exists(path, error)) return {};
    return {device};
  }};
}

CaptureDeviceProvider CaptureDeviceProvider::constant(
    std::vector<std::shared_ptr<CaptureDevice>> devices) {
  return {[devices] { return devices; }};
}

std::vector<std::shared_ptr<CaptureDevice>> discoverCaptureDevices(
    const CaptureDeviceProvider& provider, const std::vector<CaptureDeviceType>& types,
    CaptureDevicePosition position) {
  std::vector<std::shared_ptr<CaptureDevice>> found;
  // A provider with an empty function yields no devices.
  if (!provider.devices) return found;
  const auto all = provider.devices();
  // The outer loop over types sets the order: with types {builtInDualCamera,
  // builtInWideAngleCamera}, every dual camera comes before any wide-angle camera.
  for (CaptureDeviceType type : types) {
    for (const auto& device : all) {
      if (!device || device->deviceType() != type) continue;
      if (position != CaptureDevicePosition::unspecified && device->position() != position)
        continue;
      // A device is kept once, matched by pointer, even when `types` repeats a type or the
      // provider lists it twice.
      if (std::find(found.begin(), found.end(), device) == found.end()) found.push_back(device);
    }
  }
  return found;
}

std::shared_ptr<CaptureDevice> defaultVideoDevice(const CaptureDeviceProvider& provider) {
  if (!provider.devices) return nullptr;
  const auto all = provider.devices();
  for (const auto& device : all) {
    if (device && device->position() == CaptureDevicePosition::back) return device;
  }
  return all.empty() ? nullptr : all.front();
}

}  // namespace tz
