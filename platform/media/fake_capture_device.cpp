/*
 * A test camera whose streams record a frame handler and queue photo requests on the device, so
 * the test drives frames and photo results by hand. open creates a Stream that holds only a weak
 * pointer to the device and a weak pointer to itself. start makes that stream the device's
 * streaming one; stop clears it and fails every queued photo. A torch mode is kept only while the
 * device is locked for configuration and has a torch.
 */
#include "media/fake_capture_device.h"

#include "dispatch/weak_guard.h"
#include "media/media_error.h"

namespace tz {

class FakeCaptureDevice::Stream : public CaptureDeviceStream {
 public:
  explicit Stream(std::weak_ptr<FakeCaptureDevice> device) : device_(std::move(device)) {}

  void start(FrameHandler onFrame) override {
    auto device = device_.lock();
    if (!device) return;
    std::lock_guard lock(device->mutex_);
    onFrame_ = std::move(onFrame);
    // The stream registers itself through self_, which open fills in right after construction.
    device->streaming_ = self_.lock();
  }

  void stop() override {
    auto device = device_.lock();
    if (!device) return;
    std::deque<PhotoHandler> pending;
    {
      std::lock_guard lock(device->mutex_);
      // Only the current streaming stream clears the device's slot, so stopping an older stream
      // leaves a newer one registered. The device-wide photo queue is emptied either way, and its
      // handlers are failed outside the lock.
      if (device->streaming_.get() == this) device->streaming_.reset();
      pending.swap(device->pending_);
    }
    for (auto& done : pending) {
      done({std::nullopt, MediaError::make(MediaError::sessionFailure,
                                           "The camera stopped before the photo was taken.")});
    }
  }

  void capturePhoto(PhotoHandler done) override {
    auto device = device_.lock();
    if (!device) return done({std::nullopt, MediaError::make(MediaError::noDevice, "Gone.")});
    std::lock_guard lock(device->mutex_);
    device->pending_.push_back(std::move(done));
  }

  std::weak_ptr<Stream> self_;
  FrameHandler onFrame_;

 private:
  std::weak_ptr<FakeCaptureDevice> device_;
};

TorchMode FakeCaptureDevice::torchMode() const {
  std::lock_guard lock(mutex_);
  // Until a setTorchMode call is accepted, the mode given in Options is reported.
  return torchModeSet_ ? deviceTorchMode_ : options_.torchMode;
}

void FakeCaptureDevice::lockForConfiguration() {
  std::lock_guard lock(mutex_);
  ++lockCount_;
  if (options_.lockFails) {
    throw MediaError::make(MediaError::deviceUnavailable, "The camera could not be locked.");
  }
  locked_ = true;
}

void FakeCaptureDevice::unlockForConfiguration() {
  std::lock_guard lock(mutex_);
  locked_ = false;
}

void FakeCaptureDevice::setTorchMode(TorchMode mode) {
  std::lock_guard lock(mutex_);
  if (!locked_ || !options_.hasTorch) return;
  deviceTorchMode_ = mode;
  torchModeSet_ = true;
}

std::shared_ptr<CaptureDeviceStream> FakeCaptureDevice::open() {
  std::lock_guard lock(mutex_);
  ++openCount_;
  if (options_.openFails) {
    throw MediaError::make(MediaError::deviceUnavailable, "The camera is in use.");
  }
  auto stream = std::make_shared<Stream>(weakOf(*this));
  stream->self_ = stream;
  return stream;
}

int FakeCaptureDevice::openCount() const {
  std::lock_guard lock(mutex_);
  return openCount_;
}

int FakeCaptureDevice::lockCount() const {
  std::lock_guard lock(mutex_);
  return lockCount_;
}

bool FakeCaptureDevice::isStreaming() const {
  std::lock_guard lock(mutex_);
  return streaming_ != nullptr;
}

std::size_t FakeCaptureDevice::pendingPhotoCount() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

bool FakeCaptureDevice::deliverPhoto(CapturePhotoResult result) {
  CaptureDeviceStream::PhotoHandler done;
  {
    std::lock_guard lock(mutex_);
    if (pending_.empty()) return false;
    done = std::move(pending_.front());
    pending_.pop_front();
  }
  // The handler runs after the mutex is released, so it may ask for another photo.
  done(std::move(result));
  return true;
}

bool FakeCaptureDevice::sendFrame(const Image& frame) {
  std::shared_ptr<Stream> stream;
  {
    std::lock_guard lock(mutex_);
    stream = streaming_;
  }
  if (!stream || !stream->onFrame_) return false;
  stream->onFrame_(frame);
  return true;
}

}  // namespace tz
