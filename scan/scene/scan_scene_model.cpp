/*
 * Drives the scan tab's state. make() routes the capture model's events and camera-access changes
 * back into the model through weak references. appear() asks for access and finishCameraStart()
 * starts the camera, and disappear() stops it. A counter bumped by each appear() and disappear()
 * tags every asynchronous start and first-frame wait, so an answer that arrives after the tab was
 * hidden or shown again is ignored. The progress delay brackets the wait from the camera's start
 * to its first frame, or to a session found with no inputs. Song search events and picker presses
 * set the mode's active flag, which the view reads.
 */
#include "scan/scene/scan_scene_model.h"

#include <atomic>
#include <utility>

#include "app/permissions/permission_requests.h"
#include "dispatch/main_queue.h"
#include "dispatch/weak_guard.h"

namespace tz {

// Each call builds a PermissionRequests over its live backend for video capture; the observer's
// token is returned so the caller decides how long it stays subscribed.
ScanSceneModel::Services ScanSceneModel::Services::live() {
  return {[](std::function<void(bool)> completion) {
            PermissionRequests(PermissionRequests::live())
                .requestCaptureAccess(CaptureMediaType::video, std::move(completion));
          },
          [](std::function<void(bool)> changed) {
            return PermissionRequests(PermissionRequests::live())
                .observeCaptureAccess(CaptureMediaType::video, std::move(changed));
          }};
}

std::shared_ptr<ScanSceneModel> ScanSceneModel::make(
    std::shared_ptr<ScanCaptureViewModel> captureModel,
    std::function<void(const Chat&)> onChatStart, Services services) {
  // Passkey is private, so the public constructor can in practice be reached only here.
  auto model = std::make_shared<ScanSceneModel>(Passkey{}, std::move(captureModel),
                                                std::move(onChatStart), std::move(services));
  // The sink captures a weak pointer because captureEvents_ is owned by the model; a strong
  // capture would make the model keep itself alive.
  std::weak_ptr<ScanSceneModel> weak = model;
  model->captureEvents_ =
      model->captureModel_->events().sink([weak](const ScanCaptureViewModel::Event& event) {
        if (auto self = weak.lock()) self->handleCaptureEvent(event);
      });
  // Observation is optional; without it a change of access is picked up only by the request in the
  // next appear().
  if (model->services_.observeCameraAccess) {
    // Services may answer on any thread while the model is main-queue only, so the callback goes
    // through guardWeakOnMain.
    model->cameraAccess_ = model->services_.observeCameraAccess(guardWeakOnMain(
        *model,
        [](ScanSceneModel& self, bool granted) { self.handleCameraAccessChanged(granted); }));
  }
  return model;
}

ScanSceneModel::ScanSceneModel(Passkey, std::shared_ptr<ScanCaptureViewModel> captureModel,
                               std::function<void(const Chat&)> onChatStart, Services services)
    : captureModel_(std::move(captureModel)),
      onChatStart_(std::move(onChatStart)),
      services_(std::move(services)) {}

void ScanSceneModel::setSongSearchModel(std::shared_ptr<SongSearchViewModel> model) {
  songSearch_ = std::move(model);
  // The old subscription is cancelled before the null check, so clearing or replacing the engine
  // stops its events in both cases.
  songEvents_ = AnyCancellable();
  if (!songSearch_) return;
  songEvents_ = songSearch_->events().sink(
      guardWeak(*this, [](ScanSceneModel& self, const SongSearchEvent& event) {
        self.handleSongSearchEvent(event);
      }));
}

void ScanSceneModel::appear() {
  objectWillChange().send();
  shown_ = true;
  // Example: the counter goes from 4 to 5 here; if disappear() bumps it to 6 before access is
  // answered, finishCameraStart(5, …) returns without starting.
  const std::uint64_t appearance = ++appearance_;
  services_.requestCameraAccess(
      guardWeakOnMain(*this, [appearance](ScanSceneModel& self, bool granted) {
        self.finishCameraStart(appearance, granted);
      }));
}

void ScanSceneModel::finishCameraStart(std::uint64_t appearance, bool granted) {
  // Hidden, or shown again since: this start is stale.
  if (!shown_ || appearance != appearance_) return;
  const auto& camera = captureModel_->camera();
  // The answer is stored even when denied, so the view switches to its no-access face.
  camera->authorized = granted;
  if (!granted) return;
  objectWillChange().send();
  // Never reset, so the view can tell a device that was looked for and not found from one not yet
  // looked for.
  deviceSelected_ = true;
  camera->selectDevice();
  camera->configure();
  camera->start();
  // Without a device there are no frames to wait for, so the progress is never begun.
  if (camera->captureDevice()) waitForFirstFrame(appearance);
}

void ScanSceneModel::waitForFirstFrame(std::uint64_t appearance) {
  // Ended by endCameraWait, by access being taken away, or by disappear().
  cameraProgress_->begin();
  auto endWait = guardWeakOnMain(
      *this, [appearance](ScanSceneModel& self) { self.endCameraWait(appearance); });
  const auto& camera = captureModel_->camera();
  // Frames come on the device's thread; only the first one is handed on.
  auto pending = std::make_shared<std::atomic<bool>>(true);
  // Assigning firstFrame_ cancels the sink of any earlier wait.
  firstFrame_ = camera->session()->previewFrames().sink([endWait, pending](const Image&) {
    if (!pending->exchange(false)) return;
    endWait();
  });
  // Queued after the configuration: a device that did not open sends no frame.
  camera->sessionQueue().async([endWait, session = camera->session()] {
    // A session with inputs will deliver frames, so the frame sink is left to end the wait.
    if (!session->inputs().empty()) return;
    endWait();
  });
}

void ScanSceneModel::endCameraWait(std::uint64_t appearance) {
  // Example: a wait started in appearance 5 that finishes after appearance 7 began leaves the
  // current progress running.
  if (appearance == appearance_) cameraProgress_->end();
}

void ScanSceneModel::handleCameraAccessChanged(bool granted) {
  // A hidden tab asks again when it is shown.
  const auto& camera = captureModel_->camera();
  // An unchanged value needs nothing; a hidden tab is handled by its next appear().
  if (!shown_ || camera->authorized.value() == granted) return;
  if (granted) {
    // Passing the current counter lets the start pass the staleness check in finishCameraStart.
    finishCameraStart(appearance_, true);
    return;
  }
  objectWillChange().send();
  camera->authorized = false;
  // The wait and its frame sink are dropped before the camera stops, so no late frame ends a later
  // wait.
  cameraProgress_->end();
  firstFrame_ = AnyCancellable();
  camera->stop();
}

void ScanSceneModel::disappear() {
  objectWillChange().send();
  shown_ = false;
  // Invalidates any start or first-frame wait still pending for the appearance that ends here.
  ++appearance_;
  modeActive_ = false;
  cameraProgress_->end();
  firstFrame_ = AnyCancellable();
  captureModel_->camera()->stop();
  if (songSearch_) songSearch_->stop();
}

void ScanSceneModel::setModeActive(bool active) {
  if (modeActive_ == active) return;
  objectWillChange().send();
  modeActive_ = active;
}

void ScanSceneModel::handleModePressed(ScanMode mode) {
  if (mode != ScanMode::songSearch) {
    // In photo modes a press without access is ignored.
    if (captureModel_->camera()->authorized.value()) captureModel_->takePhoto(mode);
    return;
  }
  if (!songSearch_) return;
  if (songSearch_->isListening.value()) {
    songSearch_->stop();
  } else {
    songSearch_->start();
  }
}

void ScanSceneModel::handleModeChanged(ScanMode mode) {
  objectWillChange().send();
  mode_ = mode;
  // Each new mode starts inactive.
  modeActive_ = false;
  // Listening ends with the song mode's face; stopping twice does nothing.
  if (songSearch_ && mode != ScanMode::songSearch) songSearch_->stop();
}

void ScanSceneModel::handleSongSearchEvent(const SongSearchEvent& event) {
  switch (event.kind) {
    case SongSearchEvent::Kind::started:
      setModeActive(true);
      break;
    case SongSearchEvent::Kind::stopped:
      setModeActive(false);
      break;
    case SongSearchEvent::Kind::matched:
      if (songSearch_) songSearch_->stop();
      // A match without an item, or with no presenter set, goes no further than stopping.
      if (event.item && presentMatch) presentMatch(*event.item);
      break;
  }
}

void ScanSceneModel::handleCaptureEvent(const ScanCaptureViewModel::Event& event) {
  // Without a presenter both captured and imported photos are dropped.
  if (!presentCrop) return;
  const bool captured = event.kind == ScanCaptureViewModel::Event::Kind::captured;
  // A photo taken just before access was taken away is dropped.
  if (captured && !captureModel_->camera()->authorized.value()) return;
  // Example: a captured photo starts its crop frame 75 points above the centre, an imported one at
  // the centre.
  presentCrop(event.image, captured ? kCapturedCropOffset : kImportedCropOffset);
}

void ScanSceneModel::startChat(const ImageAttachment& attachment) {
  // The chat takes the mode current when the crop finishes, not the one at capture time.
  const Chat chat = captureModel_->makeChat(attachment, mode_);
  if (onChatStart_) onChatStart_(chat);
}

}  // namespace tz
