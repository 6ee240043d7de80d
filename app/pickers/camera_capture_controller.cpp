/*
 * Runs a photo-capture screen. Views are built in loadView; the capture session is started on a
 * serial worker when the screen appears and stopped when it disappears, and each preview frame is
 * shown on the main queue. The shutter asks the photo output for one photo, and the result comes
 * back through handlePhoto. That method either hands the photo to the delegate or, with editing
 * allowed, keeps it in takenPhoto_ for the crop view until retake or usePhoto.
 */
#include "app/pickers/camera_capture_controller.h"

#include <exception>
#include <utility>

#include "app/pickers/no_access_alert.h"
#include "app/pickers/square_crop_view.h"
#include "dispatch/weak_guard.h"
#include "uikit/activity_indicator_view.h"
#include "uikit/button.h"
#include "uikit/image_view.h"
#include "uikit/label.h"

namespace tz {
namespace {

// The shutter and the buttons are centred within kControlsHeight, not within the full bar, which
// also covers the bottom safe inset.
constexpr double kShutterSize = 70;
constexpr double kControlsHeight = 120;
constexpr double kEditButtonWidth = 110;

std::shared_ptr<UIButton> barButton(const std::string& title, const char* identifier) {
  auto button = std::make_shared<UIButton>(UIButtonType::system);
  button->setTitle(title, UIControlState::normal());
  button->setTitleColor(Color::white(), UIControlState::normal());
  button->accessibilityIdentifier = identifier;
  return button;
}

}  // namespace

CameraCaptureController::CameraCaptureController(std::shared_ptr<CaptureDevice> device)
    : device_(std::move(device)) {
  output_->setMaxPhotoQualityPrioritization(PhotoQualityPrioritization::quality);
}

// The session is copied so the queued stop still has it after this controller is destroyed.
CameraCaptureController::~CameraCaptureController() {
  frames_.cancel();
  auto session = session_;
  sessionQueue_.async([session] { session->stopRunning(); });
}

void CameraCaptureController::loadView() {
  auto root = std::make_shared<UIView>();
  root->setBackgroundColor(Color::black());
  preview_ = std::make_shared<UIImageView>();
  preview_->contentMode = UIViewContentMode::scaleAspectFill;
  preview_->setClipsToBounds(true);
  preview_->accessibilityIdentifier = "camera.preview";
  root->addSubview(preview_);

  progress_ = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorView::Style::large);
  progress_->color = Color::white();
  progress_->accessibilityIdentifier = "camera.progress";
  root->addSubview(progress_);
  std::weak_ptr<UIActivityIndicatorView> weakProgress = progress_;
  // The indicator is held weakly, so this callback neither keeps it alive nor touches it once it
  // is gone.
  startWait_->onVisibleChanged = [weakProgress](bool visible) {
    auto progress = weakProgress.lock();
    if (!progress) return;
    if (visible) {
      progress->startAnimating();
    } else {
      progress->stopAnimating();
    }
  };

  failureLabel_ = std::make_shared<UILabel>();
  failureLabel_->setTextColor(Color::white());
  failureLabel_->setFont(Font::systemFont(17));
  failureLabel_->textAlignment = TextAlignment::center;
  failureLabel_->setNumberOfLines(0);
  failureLabel_->setHidden(true);
  root->addSubview(failureLabel_);

  cropView_ = std::make_shared<SquareCropView>();
  cropView_->setHidden(true);
  root->addSubview(cropView_);

  controls_ = std::make_shared<UIView>();
  controls_->setBackgroundColor(Color(0, 0, 0, 0.55));
  root->addSubview(controls_);

  shutter_ = std::make_shared<UIButton>(UIButtonType::custom);
  shutter_->setBackgroundColor(Color::white());
  shutter_->layer().cornerRadius = kShutterSize / 2;
  shutter_->layer().borderWidth = 5;
  shutter_->layer().borderColor = Color(0.75, 0.75, 0.75);
  shutter_->accessibilityIdentifier = "camera.shutter";
  shutter_->addAction([this](UIControl&) { takePicture(); }, UIControlEvents::touchUpInside());
  controls_->addSubview(shutter_);

  cancelButton_ = barButton("Cancel", "camera.cancel");
  cancelButton_->addAction([this](UIControl&) { cancel(); }, UIControlEvents::touchUpInside());
  controls_->addSubview(cancelButton_);

  retakeButton_ = barButton("Retake", "camera.retake");
  retakeButton_->addAction([this](UIControl&) { retake(); }, UIControlEvents::touchUpInside());
  retakeButton_->setHidden(true);
  controls_->addSubview(retakeButton_);

  usePhotoButton_ = barButton("Use Photo", "camera.use-photo");
  usePhotoButton_->addAction([this](UIControl&) { usePhoto(); }, UIControlEvents::touchUpInside());
  usePhotoButton_->setHidden(true);
  controls_->addSubview(usePhotoButton_);
  setView(root);
}

void CameraCaptureController::viewDidLayoutSubviews() {
  const Rect bounds = view()->bounds();
  const EdgeInsets safeArea = view()->safeAreaInsets();
  // The bar grows by the bottom safe inset: with a 34-point inset it is 154 points tall, and its
  // controls stay in the top 120.
  const double controlsHeight = kControlsHeight + safeArea.bottom;
  preview_->setFrame(bounds);
  const Size spinner = progress_->intrinsicContentSize();
  // The spinner is centred in the area above the bar, not in the whole view.
  progress_->setFrame({(bounds.width() - spinner.width) / 2,
                       (bounds.height() - controlsHeight - spinner.height) / 2, spinner.width,
                       spinner.height});
  cropView_->setFrame(bounds);
  // The crop square keeps clear of the top safe inset and of the whole bar at the bottom.
  cropView_->setSquareInsets({safeArea.top, 0, controlsHeight, 0});
  controls_->setFrame({0, bounds.height() - controlsHeight, bounds.width(), controlsHeight});
  shutter_->setFrame({(bounds.width() - kShutterSize) / 2, (kControlsHeight - kShutterSize) / 2,
                      kShutterSize, kShutterSize});
  cancelButton_->setFrame({16, (kControlsHeight - 44) / 2, 80, 44});
  retakeButton_->setFrame({16, (kControlsHeight - 44) / 2, 80, 44});
  usePhotoButton_->setFrame(
      {bounds.width() - 16 - kEditButtonWidth, (kControlsHeight - 44) / 2, kEditButtonWidth, 44});
  failureLabel_->setFrame({24, bounds.height() / 2 - 60, bounds.width() - 48, 80});
}

void CameraCaptureController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  startSession();
}

void CameraCaptureController::viewDidDisappear(bool animated) {
  UIViewController::viewDidDisappear(animated);
  stopSession();
}

void CameraCaptureController::startSession() {
  // Without a device the failure shows at once, and no session or spinner is started.
  if (!device_) {
    showFailure(kNoCameraFoundMessage);
    return;
  }
  // Every frame ends the start wait. This subscription is replaced on each start and cancelled by
  // stopSession and the destructor.
  frames_ = session_->previewFrames().receiveOnMain().sink(
      guardWeak(*this, [](CameraCaptureController& self, const Image& frame) {
        self.startWait_->end();
        // The live picture waits behind the photo being edited.
        if (!self.isEditing()) self.preview_->setImage(frame);
      }));
  startWait_->begin();
  auto fail = guardWeakOnMain(*this, [](CameraCaptureController& self, std::string message) {
    self.showFailure(std::move(message));
  });
  // Configuration runs on the session worker using shared copies of the session, output and
  // device. An input or output the session refuses is skipped silently; only a thrown exception
  // reports a failure.
  sessionQueue_.async([session = session_, output = output_, device = device_, fail] {
    try {
      auto input = CaptureDeviceInput::make(device);
      session->beginConfiguration();
      session->setSessionPreset(SessionPreset::photo);
      if (session->canAddInput(*input)) session->addInput(input);
      if (session->canAddOutput(*output)) session->addOutput(output);
      session->commitConfiguration();
      session->startRunning();
    } catch (const std::exception& error) {
      fail(std::string("The camera could not be started: ") + error.what());
    }
  });
}

void CameraCaptureController::stopSession() {
  frames_.cancel();
  // Ending the wait here also hides a spinner left from a start that never produced a frame.
  startWait_->end();
  sessionQueue_.async([session = session_] { session->stopRunning(); });
}

void CameraCaptureController::showFailure(std::string message) {
  // From here on, takePicture returns false.
  failure_ = message;
  startWait_->end();
  // Loads the view first, so the label exists even when the failure comes before the screen has
  // been shown.
  loadViewIfNeeded();
  failureLabel_->setText(std::move(message));
  failureLabel_->setHidden(false);
  shutter_->setEnabled(false);
}

bool CameraCaptureController::takePicture() {
  if (capturing_ || failure_ || isEditing()) return false;
  auto handle =
      guardWeakOnMain(*this, [](CameraCaptureController& self, std::optional<Image> image) {
        self.handlePhoto(std::move(image));
      });
  const bool accepted = output_->capturePhoto(
      PhotoSettings{}, [handle](const CapturePhoto& photo, const std::optional<Error>& error) {
        std::optional<Image> image;
        // A capture error, missing file data or undecodable data all give an empty image, which
        // still reaches handlePhoto.
        if (!error && photo.fileDataRepresentation()) {
          image = Image::decodeOrNil(*photo.fileDataRepresentation());
        }
        handle(std::move(image));
      });
  // A refused request leaves capturing_ false and the shutter enabled, so the user can press
  // again.
  capturing_ = accepted;
  if (accepted) shutter_->setEnabled(false);
  return accepted;
}

void CameraCaptureController::handlePhoto(std::optional<Image> photo) {
  capturing_ = false;
  shutter_->setEnabled(true);
  // An empty photo is never edited. It reaches the delegate with no image at all, so info.empty()
  // is true.
  if (photo && allowsEditing) {
    takenPhoto_ = std::move(photo);
    showEditing(true);
    return;
  }
  CameraPickerInfo info;
  info.originalImage = std::move(photo);
  // The delegate is copied first so it stays alive for the whole call, even if it is replaced
  // during it.
  if (auto keep = delegate) keep->didFinishPicking(*this, info);
}

void CameraCaptureController::showEditing(bool editing) {
  // Each switch re-arms usePhoto, so a newly taken photo can be handed on again.
  photoUsed_ = false;
  cropView_->setPhoto(editing ? takenPhoto_ : std::nullopt);
  cropView_->setHidden(!editing);
  preview_->setHidden(editing);
  shutter_->setHidden(editing);
  cancelButton_->setHidden(editing);
  retakeButton_->setHidden(!editing);
  usePhotoButton_->setHidden(!editing);
}

void CameraCaptureController::retake() {
  if (!isEditing() || photoUsed_) return;
  takenPhoto_.reset();
  showEditing(false);
}

void CameraCaptureController::usePhoto() {
  // Handed on once: the screen is closing.
  if (!isEditing() || photoUsed_) return;
  photoUsed_ = true;
  CameraPickerInfo info;
  // editedImage is the crop view's cut; originalImage is the uncropped photo kept since capture.
  info.editedImage = cropView_->croppedPhoto();
  info.originalImage = takenPhoto_;
  if (auto keep = delegate) keep->didFinishPicking(*this, info);
}

void CameraCaptureController::cancel() {
  if (auto keep = delegate) keep->didCancel(*this);
}

}  // namespace tz
