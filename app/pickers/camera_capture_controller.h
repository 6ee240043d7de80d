#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/kit/progress_delay.h"
#include "combine/cancellable.h"
#include "dispatch/serial_queue.h"
#include "graphics/image.h"
#include "media/capture_device.h"
#include "media/capture_session.h"
#include "uikit/view_controller.h"

namespace tz {

class SquareCropView;
class UIActivityIndicatorView;
class UIButton;
class UIImageView;
class UILabel;

// What the capture screen hands back: the photo as edited by the user, and
// as taken. Both empty when nothing usable was taken.
struct CameraPickerInfo {
  std::optional<Image> editedImage;
  std::optional<Image> originalImage;
  bool empty() const { return !editedImage && !originalImage; }
};

// The camera's capture screen: the live picture of the device filling the
// screen, a shutter and "Cancel". The session runs on its own worker while
// the screen is shown. A device that cannot be started leaves a message and
// a disabled shutter. With editing allowed a photo taken is first shown
// under a square the user moves and zooms, with "Retake" (back to the live
// picture) and "Use Photo" (the photo cut to the square, with the photo as
// taken). The delegate hears of a photo or a cancel on the main queue; the
// screen does not close by itself. A camera slow to start shows a spinner
// until its first frame.
class CameraCaptureController : public UIViewController {
 public:
  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual void didFinishPicking(CameraCaptureController& picker,
                                  const CameraPickerInfo& info) = 0;
    virtual void didCancel(CameraCaptureController& picker) = 0;
  };

  explicit CameraCaptureController(std::shared_ptr<CaptureDevice> device);
  ~CameraCaptureController() override;

  // Held strongly: the picker's delegate lives as long as the picker.
  std::shared_ptr<Delegate> delegate;
  bool allowsEditing = false;

  // The shutter: takes one photo; ignored while one is being taken, while
  // one is being edited or without a running camera. True when a photo was
  // asked for.
  bool takePicture();
  void cancel();
  // The editing step's buttons: back to the live picture, and hand on the
  // photo cut to the square with the photo as taken.
  void retake();
  void usePhoto();

  // True from a photo taken with editing allowed until Retake.
  bool isEditing() const { return takenPhoto_.has_value(); }

  bool isCapturing() const { return capturing_; }
  // Set when the device could not be started.
  const std::optional<std::string>& failureMessage() const { return failure_; }
  const std::shared_ptr<UIImageView>& previewView() const { return preview_; }
  // Spins while a slow camera starts; hidden otherwise.
  const std::shared_ptr<UIActivityIndicatorView>& progressView() const { return progress_; }
  const std::shared_ptr<UIButton>& shutterButton() const { return shutter_; }
  const std::shared_ptr<UIButton>& cancelButton() const { return cancelButton_; }
  const std::shared_ptr<SquareCropView>& cropView() const { return cropView_; }
  const std::shared_ptr<UIButton>& retakeButton() const { return retakeButton_; }
  const std::shared_ptr<UIButton>& usePhotoButton() const { return usePhotoButton_; }
  // The worker the session is configured on.
  SerialQueue& sessionQueue() { return sessionQueue_; }

  void loadView() override;
  void viewDidLayoutSubviews() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

 private:
  void startSession();
  void stopSession();
  void showFailure(std::string message);
  void handlePhoto(std::optional<Image> photo);
  void showEditing(bool editing);

  std::shared_ptr<CaptureDevice> device_;
  std::shared_ptr<CaptureSession> session_ = std::make_shared<CaptureSession>();
  std::shared_ptr<CapturePhotoOutput> output_ = std::make_shared<CapturePhotoOutput>();
  std::shared_ptr<UIImageView> preview_;
  std::shared_ptr<UIActivityIndicatorView> progress_;
  // From the start of the session to its first frame.
  std::shared_ptr<ProgressDelay> startWait_ = std::make_shared<ProgressDelay>();
  std::shared_ptr<UIView> controls_;
  std::shared_ptr<UIButton> shutter_;
  std::shared_ptr<UIButton> cancelButton_;
  std::shared_ptr<UILabel> failureLabel_;
  std::shared_ptr<SquareCropView> cropView_;
  std::shared_ptr<UIButton> retakeButton_;
  std::shared_ptr<UIButton> usePhotoButton_;
  // The photo being edited.
  std::optional<Image> takenPhoto_;
  bool photoUsed_ = false;
  AnyCancellable frames_;
  bool capturing_ = false;
  std::optional<std::string> failure_;
  SerialQueue sessionQueue_{"tz.pickers.camera-session"};
};

}  // namespace tz
