#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/capture_device.h"

namespace tz {

// A back camera that films an image file, or a folder of images in name
// order. Preview frames show the current image; a photo is the current
// file's bytes, after which a folder moves on to its next file (cycling).
// It has no torch.
class FileCameraDevice : public CaptureDevice {
 public:
  explicit FileCameraDevice(std::filesystem::path source, double frameInterval = 0.2);

  std::string uniqueId() const override;
  std::string localizedName() const override;
  CaptureDevicePosition position() const override { return CaptureDevicePosition::back; }
  CaptureDeviceType deviceType() const override {
    return CaptureDeviceType::builtInWideAngleCamera;
  }

  bool hasTorch() const override { return false; }
  TorchMode torchMode() const override { return TorchMode::off; }
  void lockForConfiguration() override {}
  void unlockForConfiguration() override {}
  void setTorchMode(TorchMode) override {}

  // Throws Error(MediaError::deviceUnavailable) when the source holds no file.
  std::shared_ptr<CaptureDeviceStream> open() override;

  // The source's files in the order they are shown.
  std::vector<std::filesystem::path> files() const;

 private:
  class Stream;
  struct Cursor {
    std::mutex mutex;
    std::size_t index = 0;
  };
  std::filesystem::path source_;
  double frameInterval_;
  std::shared_ptr<Cursor> cursor_ = std::make_shared<Cursor>();
};

}  // namespace tz
