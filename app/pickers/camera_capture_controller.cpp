#include "app/pickers/camera_capture_controller.h"

#include <exception>
#include <utility>

#include "app/pickers/no_access_alert.h"
#include "dispatch/main_queue.h"
#include "uikit/button.h"
#include "uikit/image_view.h"
#include "uikit/label.h"

namespace tz {
namespace {

constexpr double kShutterSize = 70;
constexpr double kControlsHeight = 120;

}  // namespace

CameraCaptureController::CameraCaptureController(std::shared_ptr<CaptureDevice> device)
    : device_(std::move(device)) {
  output_->setMaxPhotoQualityPrioritization(PhotoQualityPrioritization::quality);
}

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

  failureLabel_ = std::make_shared<UILabel>();
  failureLabel_->setTextColor(Color::white());
  failureLabel_->setFont(Font::systemFont(17));
  failureLabel_->textAlignment = TextAlignment::center;
  failureLabel_->setNumberOfLines(0);
  failureLabel_->setHidden(true);
  root->addSubview(failureLabel_);

  controls_ = std::make_shared<UIView>();
  controls_->setBackgroundColor(Color(0, 0, 0, 0.55));
  root->addSubview(controls_);

  shutter_ = std::make_shared<UIButton>(UIButtonType::custom);
  shutter_->setBackgroundColor(Color::white());
  shutter_->layer().cornerRadius = kShutterSize / 2;
  shutter_->layer().borderWidth = 5;
  shutter_->layer().borderColor = Color(0.75, 0.75, 0.75);
  shutter_->accessibilityIdentifier = "camera.shutter";
  shutter_->addAction([this](UIControl&) { takePicture(); }, UIControlEvent::touchUpInside);
  controls_->addSubview(shutter_);

  cancelButton_ = std::make_shared<UIButton>(UIButtonType::system);
  cancelButton_->setTitle(std::string("Cancel"), UIControlStates::normal);
  cancelButton_->setTitleColor(Color::white(), UIControlStates::normal);
  cancelButton_->accessibilityIdentifier = "camera.cancel";
  cancelButton_->addAction([this](UIControl&) { cancel(); }, UIControlEvent::touchUpInside);
  controls_->addSubview(cancelButton_);
  setView(root);
}

void CameraCaptureController::viewDidLayoutSubviews() {
  const Rect bounds = view()->bounds();
  const double bottomInset = view()->safeAreaInsets().bottom;
  const double controlsHeight = kControlsHeight + bottomInset;
  preview_->setFrame(bounds);
  controls_->setFrame({0, bounds.height() - controlsHeight, bounds.width(), controlsHeight});
  shutter_->setFrame({(bounds.width() - kShutterSize) / 2, (kControlsHeight - kShutterSize) / 2,
                      kShutterSize, kShutterSize});
  cancelButton_->setFrame({16, (kControlsHeight - 44) / 2, 80, 44});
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
  if (!device_) {
    showFailure(kNoCameraFoundMessage);
    return;
  }
  std::weak_ptr<UIViewController> weakSelf = weak_from_this();
  frames_ = session_->previewFrames().receiveOnMain().sink([weakSelf](const Image& frame) {
    if (auto self = std::static_pointer_cast<CameraCaptureController>(weakSelf.lock())) {
      self->preview_->setImage(frame);
    }
  });
  sessionQueue_.async([session = session_, output = output_, device = device_, weakSelf] {
    try {
      auto input = CaptureDeviceInput::make(device);
      session->beginConfiguration();
      session->setSessionPreset(SessionPreset::photo);
      if (session->canAddInput(*input)) session->addInput(input);
      if (session->canAddOutput(*output)) session->addOutput(output);
      session->commitConfiguration();
      session->startRunning();
    } catch (const std::exception& error) {
      std::string message = std::string("The camera could not be started: ") + error.what();
      MainQueue::shared().async([weakSelf, message] {
        if (auto self = std::static_pointer_cast<CameraCaptureController>(weakSelf.lock())) {
          self->showFailure(message);
        }
      });
    }
  });
}

void CameraCaptureController::stopSession() {
  frames_.cancel();
  sessionQueue_.async([session = session_] { session->stopRunning(); });
}

void CameraCaptureController::showFailure(std::string message) {
  failure_ = message;
  loadViewIfNeeded();
  failureLabel_->setText(std::move(message));
  failureLabel_->setHidden(false);
  shutter_->setEnabled(false);
}

bool CameraCaptureController::takePicture() {
  if (capturing_ || failure_) return false;
  std::weak_ptr<UIViewController> weakSelf = weak_from_this();
  const bool accepted = output_->capturePhoto(
      PhotoSettings{}, [weakSelf](const CapturePhoto& photo, const std::optional<Error>& error) {
        std::optional<Image> image;
        if (!error && photo.fileDataRepresentation()) {
          image = Image::decodeOrNil(*photo.fileDataRepresentation());
        }
        MainQueue::shared().async([weakSelf, image = std::move(image)] {
          if (auto self = std::static_pointer_cast<CameraCaptureController>(weakSelf.lock())) {
            self->handlePhoto(image);
          }
        });
      });
  capturing_ = accepted;
  if (accepted) shutter_->setEnabled(false);
  return accepted;
}

void CameraCaptureController::handlePhoto(std::optional<Image> photo) {
  capturing_ = false;
  shutter_->setEnabled(true);
  CameraPickerInfo info;
  info.originalImage = std::move(photo);
  if (auto keep = delegate) keep->didFinishPicking(*this, info);
}

void CameraCaptureController::cancel() {
  if (auto keep = delegate) keep->didCancel(*this);
}

}  // namespace tz
