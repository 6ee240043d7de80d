#pragma once

#include <functional>
#include <memory>

#include "app/files/files.h"
#include "app/permissions/permission_requests.h"
#include "chat/input/speech_recording.h"
#include "graphics/image.h"
#include "media/speech_authorization.h"
#include "system/permission_center.h"

namespace tz {

class Analytics;

// What the input bar and its speech button work with. The app's are live();
// tests put their own into the environment (ChatInputServicesKey).
struct ChatInputServices {
  // Presents a picker and hands the picked photo to the completion (never
  // called when the user cancels or access is refused).
  using ImagePicker = std::function<void(std::function<void(const Image&)> completion)>;
  // Told true when a picked file starts being read, false when reading it
  // failed (a read photo arrives through the completion instead).
  using ImageLoading = std::function<void(bool loading)>;
  // A picker that reads the picked file after it has closed.
  using LoadingImagePicker =
      std::function<void(ImageLoading loading, std::function<void(const Image&)> completion)>;

  // "Message Image Attached" and "Message Text Recorded"; null logs nothing.
  std::shared_ptr<Analytics> analytics;
  // Writes the attachments' PNG files.
  Files files = Files::live();
  // The microphone's status is read here and asked through the requests.
  std::shared_ptr<PermissionCenter> permissions;
  std::shared_ptr<PermissionRequests> permissionRequests;
  std::shared_ptr<SpeechAuthorizationCenter> speechAuthorization;
  SpeechRecorderServices recorder;
  ImagePicker presentCamera;
  LoadingImagePicker presentPhotoLibrary;

  // The shared analytics, files, permission centre, speech authorization,
  // the system microphone, and the camera and photo pickers.
  static ChatInputServices live();
};

// The environment key of the services; live() unless a view sets others.
struct ChatInputServicesKey {
  using Value = std::shared_ptr<const ChatInputServices>;
  static Value defaultValue();
};

}  // namespace tz
