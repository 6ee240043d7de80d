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

  // "Message Image Attached" and "Message Text Recorded"; null logs nothing.
  std::shared_ptr<Analytics> analytics;
  // Writes the attachments' PNG files.
  Files files = Files::live();
  // The microphone's status is read here and asked through the requests.
  std::shared_ptr<PermissionCenter> permissions;
  std::shared_ptr<PermissionRequests> permissionRequests;
  std::shared_ptr<SpeechAuthorizationCenter> speechAuthorization;
  SpeechRecorderEnvironment recorder;
  ImagePicker presentCamera;
  ImagePicker presentPhotoLibrary;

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
