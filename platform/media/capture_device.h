#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "graphics/image.h"

namespace tz {

enum class CaptureDevicePosition { unspecified, back, front };

enum class CaptureDeviceType {
  builtInDualCamera,
  builtInWideAngleCamera,
  builtInTrueDepthCamera,
  builtInDualWideCamera,
  external,
};

enum class TorchMode { off, on, automatic };

// What one photo capture produced: the encoded photo (file data), or an error.
struct CapturePhotoResult {
  std::optional<std::vector<std::uint8_t>> fileData;
  std::optional<Error> error;
};

// An opened device: frames while started, and photos. Frames and photo
// results arrive on the device's own thread.
class CaptureDeviceStream {
 public:
  using FrameHandler = std::function<void(const Image&)>;
  using PhotoHandler = std::function<void(CapturePhotoResult)>;

  virtual ~CaptureDeviceStream() = default;
  virtual void start(FrameHandler onFrame) = 0;
  // Ends the frames; a photo still pending completes with an error.
  virtual void stop() = 0;
  // Takes one photo; `done` runs exactly once, on any thread.
  virtual void capturePhoto(PhotoHandler done) = 0;
};

// A camera. Thread-safe: the torch is switched on the main queue while a
// session worker opens the device.
class CaptureDevice {
 public:
  virtual ~CaptureDevice() = default;

  virtual std::string uniqueId() const = 0;
  virtual std::string localizedName() const = 0;
  virtual CaptureDevicePosition position() const = 0;
  virtual CaptureDeviceType deviceType() const = 0;

  virtual bool hasTorch() const = 0;
  virtual TorchMode torchMode() const = 0;
  // Throws Error when the device cannot be locked.
  virtual void lockForConfiguration() = 0;
  virtual void unlockForConfiguration() = 0;
  // Only between lock and unlock; ignored without a torch.
  virtual void setTorchMode(TorchMode mode) = 0;

  // Opens the device for a session; throws Error when it cannot be opened.
  virtual std::shared_ptr<CaptureDeviceStream> open() = 0;
};

// Sets the torch: nothing without a torch; otherwise locks the device
// (a failure is thrown and nothing changes), sets the mode and unlocks.
void applyTorchMode(CaptureDevice& device, TorchMode mode);

}  // namespace tz
