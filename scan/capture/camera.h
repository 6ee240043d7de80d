#pragma once

#include <functional>
#include <memory>

#include "combine/observable_object.h"
#include "combine/published.h"
#include "dispatch/serial_queue.h"
#include "graphics/image.h"
#include "media/capture_device.h"
#include "media/capture_device_provider.h"
#include "media/capture_session.h"

namespace tz {

// The scan tab's camera: picks a back camera, configures a photo session on
// its own serial queue, switches the torch and takes one photo at a time.
// Published state changes and captures happen on the main queue.
class Camera : public ObservableObject, public std::enable_shared_from_this<Camera> {
 public:
  using CaptureCompletion = std::function<void(const Image&)>;

  explicit Camera(CaptureDeviceProvider provider = CaptureDeviceProvider::system());
  Camera(const Camera&) = delete;
  Camera& operator=(const Camera&) = delete;

  Published<bool> authorized{this, true};
  Published<CaptureDevicePosition> position{this, CaptureDevicePosition::back};
  Published<TorchMode> torchMode{this, TorchMode::automatic};
  Published<bool> hasTorch{this, false};
  Published<bool> capturing{this, false};

  const std::shared_ptr<CaptureSession>& session() const { return session_; }
  SerialQueue& sessionQueue() { return sessionQueue_; }
  const std::shared_ptr<CapturePhotoOutput>& photoOutput() const { return photoOutput_; }
  const std::shared_ptr<CaptureDevice>& captureDevice() const { return captureDevice_; }

  // Chooses the first camera of the preferred kinds at `position`, else the
  // default camera, and reads its torch.
  void selectDevice();
  // Queue the work on sessionQueue() and return at once.
  void configure();
  void start();
  void stop();
  // Off or auto become on, on becomes off; nothing without a device.
  void toggleTorch();
  // Takes one photo; `completion` gets it on the main queue. Ignored while a
  // capture runs and while the session has no working input and output.
  void capture(CaptureCompletion completion);
  // The photo of the last capture, on the main queue.
  void handlePhoto(const CapturePhoto& photo);

 private:
  CaptureDeviceProvider provider_;
  std::shared_ptr<CaptureSession> session_ = std::make_shared<CaptureSession>();
  std::shared_ptr<CapturePhotoOutput> photoOutput_ = std::make_shared<CapturePhotoOutput>();
  std::shared_ptr<CaptureDevice> captureDevice_;
  CaptureCompletion captureCompletion_;
  SerialQueue sessionQueue_{"camera-session-queue"};  // last: joined first
};

}  // namespace tz
