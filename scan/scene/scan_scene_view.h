#pragma once

#include <functional>
#include <memory>

#include "app/analytics/analytics.h"
#include "app/files/files.h"
#include "chat/model/chat.h"
#include "foundation/date.h"
#include "media/song_media_item.h"
#include "scan/capture/scan_capture_view_model.h"
#include "scan/capture_view/scan_capture_view.h"
#include "scan/picker/scan_mode_picker_model.h"
#include "scan/scene/scan_scene_model.h"
#include "scan/song/song_search_view_model.h"
#include "scan/song_view/scan_song_search_view.h"
#include "swiftui/view.h"
#include "uikit/view_controller.h"

namespace tz {

class AppSettings;
class Haptics;

// What the scan tab is made with.
struct ScanSceneServices {
  // The tab's capture model with its camera, made once.
  std::function<std::shared_ptr<ScanCaptureViewModel>()> makeCaptureModel;
  // The song mode's engine, made once; none leaves the song mode idle.
  std::function<std::shared_ptr<SongSearchViewModel>()> makeSongSearchModel;
  ScanSceneModel::Services scene;
  ScanModePickerModel::Services picker;
  ScanCaptureServices capture;
  // The song mode's face.
  ScanSongSearchServices songSearch;
  // The screen of a recognised song; none drops the match.
  std::function<ui::View(const SongMediaItem&)> makeMatchView;
  // Where the crop screen stores the cropped photo, and its analytics.
  Files files;
  std::shared_ptr<Analytics> analytics;
  // The controller full-screen screens are presented from; none drops them.
  std::function<std::shared_ptr<UIViewController>()> topViewController;
  // Opens the app's permission settings (the no-access face's button).
  std::function<void()> openAppSettings;

  // What the app gives the tab.
  struct Dependencies {
    std::shared_ptr<Analytics> analytics;
    // The clock of new chats.
    std::function<Date()> date;
    std::shared_ptr<const AppSettings> settings;
    std::shared_ptr<Haptics> haptics;
    Files files;
    // The song mode's engine; none listens with the app's own (the
    // microphone or $TEZMO_MICROPHONE_SOURCE, over the song catalogue).
    std::function<std::shared_ptr<SongSearchViewModel>()> makeSongSearchModel;
  };
  // The app's: the system camera (or TEZMO_CAMERA_SOURCE), the standard user
  // defaults, the permission centre, the desktop's file chooser, the song
  // screens, the shared application's top controller and settings page.
  static ScanSceneServices live(Dependencies dependencies);
};

// The scan tab: the live camera picture, the face of the selected mode over
// it (the capture overlay in the photo modes, song search in the song mode,
// whose picture is blurred and covered), and the mode picker at the bottom.
// The camera runs while the tab is shown and access is granted; without
// access the tab shows a "No Access" face. A photo goes to the crop screen,
// whose result becomes a new chat handed to `onChatStart`.
struct ScanSceneView {
  std::function<void(const Chat&)> onChatStart;
  std::shared_ptr<const ScanSceneServices> services;

  ui::View body(ui::Context& context) const;
};

}  // namespace tz
