#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/kit/progress_delay.h"
#include "app/model/scan_mode.h"
#include "chat/model/chat.h"
#include "chat/model/image_attachment.h"
#include "combine/cancellable.h"
#include "combine/observable_object.h"
#include "graphics/geometry.h"
#include "graphics/image.h"
#include "media/song_media_item.h"
#include "scan/capture/scan_capture_view_model.h"
#include "scan/song/song_search_view_model.h"

namespace tz {

// The scan tab without its drawing: the camera runs only while the tab is
// shown and access is granted, and follows a change of access at once; the picker's presses take
// photos; photos go to the crop screen; a cropped photo becomes a new chat handed up; the song
// mode's presses start and stop song search, and a match goes to the match
// screen. Announces its changes before they happen. Main queue only.
class ScanSceneModel : public ObservableObject,
                       public std::enable_shared_from_this<ScanSceneModel> {
 public:
  // Where the crop frame starts, from the centre of the shown photo.
  static constexpr Point kCapturedCropOffset{0, -75};
  static constexpr Point kImportedCropOffset{0, 0};

  struct Services {
    // Asks for camera access (asking the user the first time); the answer
    // may come on any thread.
    std::function<void(std::function<void(bool granted)>)> requestCameraAccess;
    // Calls its argument, on any thread, each time camera access is granted
    // or taken away (the settings page), until the result is cancelled.
    std::function<AnyCancellable(std::function<void(bool granted)>)> observeCameraAccess;

    // The app's permission requests for video capture.
    static Services live();
  };

  static std::shared_ptr<ScanSceneModel> make(std::shared_ptr<ScanCaptureViewModel> captureModel,
                                              std::function<void(const Chat&)> onChatStart,
                                              Services services);

  // Presents the crop screen for a photo, its frame starting at the offset.
  std::function<void(const Image& image, Point cropOffset)> presentCrop;
  // Presents the match screen for a recognised song.
  std::function<void(const SongMediaItem& item)> presentMatch;

  // The song mode's engine; none leaves the song mode without an action.
  void setSongSearchModel(std::shared_ptr<SongSearchViewModel> model);
  const std::shared_ptr<SongSearchViewModel>& songSearchModel() const { return songSearch_; }

  const std::shared_ptr<ScanCaptureViewModel>& captureModel() const { return captureModel_; }
  ScanMode mode() const { return mode_; }
  bool modeActive() const { return modeActive_; }
  bool isShown() const { return shown_; }
  // The camera device has been chosen since the tab was first shown.
  bool deviceSelected() const { return deviceSelected_; }
  // The wait from the camera's start to its first frame; its indicator is
  // due when the wait runs long. A camera that cannot be opened, or the tab
  // hidden, ends the wait.
  const std::shared_ptr<ProgressDelay>& cameraProgress() const { return cameraProgress_; }

  // The tab is shown: asks for camera access, then, while still shown and
  // when granted, selects, configures and starts the camera.
  void appear();
  // The tab is hidden: the pending start is dropped and the camera stops.
  void disappear();

  // Camera access changed while the app runs: taken away, the camera stops
  // at once and takes no photo; given back while the tab is shown, the
  // camera starts again.
  void handleCameraAccessChanged(bool granted);

  // The picker's press of the current mode: a photo in the photo modes
  // (none without camera access);
  // in the song mode song search starts, or stops while it listens.
  void handleModePressed(ScanMode mode);
  // The picker's new current mode.
  void handleModeChanged(ScanMode mode);
  void handleCaptureEvent(const ScanCaptureViewModel::Event& event);
  // Started and stopped set whether the mode is active; a match stops
  // listening and goes to the match screen.
  void handleSongSearchEvent(const SongSearchEvent& event);
  // The crop screen's result: a chat of the current mode, handed up.
  void startChat(const ImageAttachment& attachment);

 private:
  struct Passkey {};

 public:
  // Through make() only.
  ScanSceneModel(Passkey, std::shared_ptr<ScanCaptureViewModel> captureModel,
                 std::function<void(const Chat&)> onChatStart, Services services);

 private:
  void finishCameraStart(std::uint64_t appearance, bool granted);
  void waitForFirstFrame(std::uint64_t appearance);
  void endCameraWait(std::uint64_t appearance);
  void setModeActive(bool active);

  std::shared_ptr<ScanCaptureViewModel> captureModel_;
  std::function<void(const Chat&)> onChatStart_;
  Services services_;
  ScanMode mode_ = ScanMode::homework;
  bool modeActive_ = false;
  bool shown_ = false;
  bool deviceSelected_ = false;
  // Counts appearances and disappearances; a start belongs to one appearance.
  std::uint64_t appearance_ = 0;
  AnyCancellable captureEvents_;
  AnyCancellable cameraAccess_;
  std::shared_ptr<ProgressDelay> cameraProgress_ = std::make_shared<ProgressDelay>();
  AnyCancellable firstFrame_;
  std::shared_ptr<SongSearchViewModel> songSearch_;
  AnyCancellable songEvents_;
};

}  // namespace tz
