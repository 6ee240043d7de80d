/*
 * Drives a photo camera for scanning. selectDevice picks the device on the calling thread and
 * publishes its torch state. configure, start and stop queue their work on sessionQueue_, which
 * needs selectDevice to run first so configure hands over the chosen device. Queued blocks capture
 * shared_from_this, so the Camera must be owned by a shared_ptr, and it stays alive until the
 * block runs. capture sends one photo request, and the result comes back on the main queue to
 * handlePhoto, which hands the decoded image to the stored completion.
 */
#include "scan/capture/camera.h"

#include <utility>

#include "dispatch/main_queue.h"
#include "dispatch/weak_guard.h"
#include "utils/core/soft_assertion.h"

namespace tz {

Camera::Camera(CaptureDeviceProvider provider) : provider_(std::move(provider)) {}

void Camera::selectDevice() {
  // The list order is the order of preference; the first device found wins.
  static const std::vector<CaptureDeviceType> kPreferredTypes = {
      CaptureDeviceType::builtInDualCamera, CaptureDeviceType::builtInWideAngleCamera,
      CaptureDeviceType::builtInTrueDepthCamera, CaptureDeviceType::builtInDualWideCamera};
  auto found = discoverCaptureDevices(provider_, kPreferredTypes, position.value());
  // When nothing matches, the default video device is used. If that is null, hasTorch becomes
  // false and the torch mode off.
  captureDevice_ = found.empty() ? defaultVideoDevice(provider_) : found.front();
  hasTorch = captureDevice_ ? captureDevice_->hasTorch() : false;
  torchMode = captureDevice_ ? captureDevice_->torchMode() : TorchMode::off;
}

void Camera::configure() {
  // The device chosen now is handed to the worker; it never reads the field.
  sessionQueue_.async([self = shared_from_this(), device = captureDevice_] {
    CaptureSession& session = *self->session_;
    session.beginConfiguration();
    session.setSessionPreset(SessionPreset::photo);
    // Existing inputs and outputs are removed first, so configuring again after choosing another
    // device replaces the old input rather than adding to it.
    for (const auto& input : session.inputs()) session.removeInput(input);
    for (const auto& output : session.outputs()) session.removeOutput(output);
    if (device) {
      std::shared_ptr<CaptureDeviceInput> input;
      try {
        input = CaptureDeviceInput::make(device);
      } catch (const Error&) {
        // The emptied configuration is still committed; with no input, capture later returns early
        // for lack of an active connection.
        session.commitConfiguration();
        return;
      }
      // Input and output are added together or not at all; otherwise the session is committed
      // empty.
      if (session.canAddInput(*input) && session.canAddOutput(*self->photoOutput_)) {
        self->photoOutput_->setMaxPhotoQualityPrioritization(PhotoQualityPrioritization::quality);
        session.addInput(input);
        session.addOutput(self->photoOutput_);
      } else {
        softAssertionFailure("failed to add input to the session");
      }
    }
    session.commitConfiguration();
  });
}

void Camera::start() {
  sessionQueue_.async([self = shared_from_this()] {
    // The running checks make repeated start or stop calls do nothing.
    if (!self->session_->isRunning()) self->session_->startRunning();
  });
}

void Camera::stop() {
  sessionQueue_.async([self = shared_from_this()] {
    if (self->session_->isRunning()) self->session_->stopRunning();
  });
}

void Camera::toggleTorch() {
  if (!captureDevice_) return;
  // automatic and off both become on; on becomes off.
  const TorchMode mode = torchMode.value() == TorchMode::on ? TorchMode::off : TorchMode::on;
  torchMode = mode;
  try {
    applyTorchMode(*captureDevice_, mode);
  } catch (const Error&) {
    // The published mode stays changed; the torch does not.
  }
}

void Camera::capture(CaptureCompletion completion) {
  // Only one capture runs at a time.
  if (capturing.value()) return;
  // Without an input, an output and a running session nothing can be taken.
  if (!photoOutput_->hasActiveConnection()) return;
  captureCompletion_ = std::move(completion);
  capturing = true;
  // The callback is guarded on the main queue, so handlePhoto runs only while the camera still
  // exists. The error argument is ignored.
  const bool accepted = photoOutput_->capturePhoto(
      PhotoSettings{PhotoQualityPrioritization::balanced},
      guardWeakOnMain(*this, [](Camera& self, const CapturePhoto& photo,
                                const std::optional<Error>&) { self.handlePhoto(photo); }));
  // A rejected request restores the state, so the next capture can run.
  if (!accepted) {
    captureCompletion_ = nullptr;
    capturing = false;
  }
}

void Camera::handlePhoto(const CapturePhoto& photo) {
  // Taken out so the stored completion never keeps its owner alive.
  CaptureCompletion completion = std::exchange(captureCompletion_, nullptr);
  // The completion runs only when the data decodes to an image; either way it is dropped and
  // capturing ends.
  if (const auto& data = photo.fileDataRepresentation()) {
    if (auto image = Image::decodeOrNil(*data); image && completion) completion(*image);
  }
  capturing = false;
}

}  // namespace tz
