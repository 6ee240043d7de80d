#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "media/capture_device.h"

namespace tz {

// A scripted camera for tests. Photos asked for wait until the test delivers
// them (deliverPhoto), on the test's thread, as a platform queue would.
class FakeCaptureDevice : public CaptureDevice,
                          public std::enable_shared_from_this<FakeCaptureDevice> {
 public:
  struct Options {
    std::string uniqueId = "fake-camera";
    CaptureDevicePosition position = CaptureDevicePosition::back;
    CaptureDeviceType type = CaptureDeviceType::builtInWideAngleCamera;
    bool hasTorch = false;
    TorchMode torchMode = TorchMode::off;
    bool lockFails = false;
    bool openFails = false;
  };

  FakeCaptureDevice() : FakeCaptureDevice(Options()) {}
  explicit FakeCaptureDevice(Options options) : options_(std::move(options)) {}

  std::string uniqueId() const override { return options_.uniqueId; }
  std::string localizedName() const override { return "Fake " + options_.uniqueId; }
  CaptureDevicePosition position() const override { return options_.position; }
  CaptureDeviceType deviceType() const override { return options_.type; }

  bool hasTorch() const override { return options_.hasTorch; }
  TorchMode torchMode() const override;
  void lockForConfiguration() override;
  void unlockForConfiguration() override;
  void setTorchMode(TorchMode mode) override;
  std::shared_ptr<CaptureDeviceStream> open() override;

  // What the test looks at.
  int openCount() const;
  int lockCount() const;
  bool isStreaming() const;
  std::size_t pendingPhotoCount() const;
  // Completes the oldest pending capture with `result`; false when none waits.
  bool deliverPhoto(CapturePhotoResult result);
  // Sends a preview frame while streaming; false when not streaming.
  bool sendFrame(const Image& frame);

 private:
  class Stream;
  Options options_;
  mutable std::mutex mutex_;
  TorchMode deviceTorchMode_ = TorchMode::off;
  bool torchModeSet_ = false;
  bool locked_ = false;
  int openCount_ = 0;
  int lockCount_ = 0;
  std::shared_ptr<Stream> streaming_;
  std::deque<CaptureDeviceStream::PhotoHandler> pending_;
};

}  // namespace tz
