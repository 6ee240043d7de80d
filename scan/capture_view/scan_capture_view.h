#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/analytics/analytics.h"
#include "app/model/scan_mode.h"
#include "graphics/image.h"
#include "scan/capture/scan_capture_view_model.h"
#include "swiftui/view.h"
#include "system/file_chooser.h"
#include "system/permission_center.h"
#include "uikit/view_controller.h"

namespace tz {

// What the capture overlay asks of the app.
struct ScanCaptureServices {
  std::shared_ptr<Analytics> analytics;
  // The photo library's status after asking when undecided.
  std::function<void(std::function<void(PermissionStatus)>)> requestPhotoLibraryAccess;
  // Lets the user pick one image: `reading` is told when a picked file
  // starts being read, and the answer (none when nothing was picked or the
  // file could not be read) arrives on the main queue.
  using PickPhoto = std::function<void(std::function<void()> reading,
                                       std::function<void(std::optional<Image>)> answer)>;
  PickPhoto pickPhoto;
  // Presents an alert over everything.
  std::function<void(std::shared_ptr<UIViewController>)> presentAlert;
  // Opens the app's permission settings.
  std::function<void()> openAppSettings;
  // The controller the language sheet is presented from; none drops it.
  std::function<std::shared_ptr<UIViewController>()> topViewController;

  // The app's: the permission centre, the desktop's file chooser for images,
  // the top controller and the settings page.
  static ScanCaptureServices live(std::shared_ptr<Analytics> analytics);
  // Picks a file with the chooser `chooser` gives at the time, then reads it
  // with `read` on the worker pool, so the main queue runs on meanwhile; a
  // file that cannot be read is reported as a soft assertion.
  static PickPhoto photoPicker(std::function<std::shared_ptr<FileChooser>()> chooser,
                               std::function<Image(const std::filesystem::path&)> read);
};

// What lies over the live picture in a photo mode: a pulsing scan frame, the
// mode's title (in the translator mode with the target language, which
// opens the language sheet), the import button and, when the camera has a
// torch, the torch button. With `noCamera` the frame holds "No camera
// found" under a camera icon, centred in it.
struct ScanCaptureView {
  ScanMode mode = ScanMode::homework;
  std::shared_ptr<ScanCaptureViewModel> model;
  ScanCaptureServices services;
  bool noCamera = false;

  // The scan frame on a screen of `size` with `safeArea`: 250 x 200, centred
  // 75 points above the middle. Where that would reach the mode's title (or
  // the picker under it), the frame is shrunk, keeping its shape, and
  // centred in the room between the safe area's top and the title.
  static Rect scanFrame(const Size& size, const EdgeInsets& safeArea);
  static constexpr double kPulseScale = 1.075;
  // The title row and the picker under it, up from the safe area's bottom.
  static constexpr double kControlsHeight = 170;

  ui::View body(ui::Context& context) const;

  // Import: asks for photo-library access, then picks a photo and sends it
  // as imported, a spinner showing while a slow read lasts; without access,
  // the "No Access" alert.
  void importPhoto() const;
  // Logs "Scan Image Imported" and sends the photo as picked.
  void handleImportedPhoto(const Image& image) const;
  // Logs "Scan Flash Toggled" and switches the torch.
  void toggleTorch() const;
  // Presents the language sheet at half height over everything.
  void openLanguageChange() const;
};

}  // namespace tz
