#include "scan/scene/scan_scene_model.h"

#include <utility>

#include "app/permissions/permission_requests.h"
#include "dispatch/main_queue.h"

namespace tz {

ScanSceneModel::Environment ScanSceneModel::Environment::live() {
  return {[](std::function<void(bool)> completion) {
    PermissionRequests(PermissionRequests::live())
        .requestCaptureAccess(CaptureMediaType::video, std::move(completion));
  }};
}

std::shared_ptr<ScanSceneModel> ScanSceneModel::make(
    std::shared_ptr<ScanCaptureViewModel> captureModel,
    std::function<void(const Chat&)> onChatStart, Environment environment) {
  auto model = std::make_shared<ScanSceneModel>(Passkey{}, std::move(captureModel),
                                                std::move(onChatStart), std::move(environment));
  std::weak_ptr<ScanSceneModel> weak = model;
  model->captureEvents_ =
      model->captureModel_->events().sink([weak](const ScanCaptureViewModel::Event& event) {
        if (auto self = weak.lock()) self->handleCaptureEvent(event);
      });
  return model;
}

ScanSceneModel::ScanSceneModel(Passkey, std::shared_ptr<ScanCaptureViewModel> captureModel,
                               std::function<void(const Chat&)> onChatStart,
                               Environment environment)
    : captureModel_(std::move(captureModel)),
      onChatStart_(std::move(onChatStart)),
      environment_(std::move(environment)) {}

void ScanSceneModel::appear() {
  shown_ = true;
  const std::uint64_t appearance = ++appearance_;
  std::weak_ptr<ScanSceneModel> weak = weak_from_this();
  environment_.requestCameraAccess([weak, appearance](bool granted) {
    MainQueue::shared().async([weak, appearance, granted] {
      if (auto self = weak.lock()) self->finishCameraStart(appearance, granted);
    });
  });
}

void ScanSceneModel::finishCameraStart(std::uint64_t appearance, bool granted) {
  // Hidden, or shown again since: this start is stale.
  if (!shown_ || appearance != appearance_) return;
  const auto& camera = captureModel_->camera();
  camera->authorized = granted;
  if (!granted) return;
  camera->selectDevice();
  camera->configure();
  camera->start();
}

void ScanSceneModel::disappear() {
  shown_ = false;
  ++appearance_;
  modeActive_ = false;
  captureModel_->camera()->stop();
}

void ScanSceneModel::handleModePressed(ScanMode mode) {
  if (mode == ScanMode::songSearch) return;
  captureModel_->takePhoto(mode);
}

void ScanSceneModel::handleModeChanged(ScanMode mode) {
  mode_ = mode;
  modeActive_ = false;
}

void ScanSceneModel::handleCaptureEvent(const ScanCaptureViewModel::Event& event) {
  if (!presentCrop) return;
  const bool captured = event.kind == ScanCaptureViewModel::Event::Kind::captured;
  presentCrop(event.image, captured ? kCapturedCropOffset : kImportedCropOffset);
}

void ScanSceneModel::startChat(const ImageAttachment& attachment) {
  const Chat chat = captureModel_->makeChat(attachment, mode_);
  if (onChatStart_) onChatStart_(chat);
}

}  // namespace tz
