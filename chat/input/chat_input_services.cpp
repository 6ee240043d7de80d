/*
 * Builds the app's real input services and hands out one shared, read-only copy of them as the
 * environment default. live() takes the process-wide analytics and permission centre, makes the
 * permission requests, and adapts the camera and photo pickers to the services' completion
 * signatures.
 */
#include "chat/input/chat_input_services.h"

#include "app/analytics/analytics.h"
#include "app/pickers/camera_picker_view.h"
#include "app/pickers/photo_picker_view.h"

namespace tz {

ChatInputServices ChatInputServices::live() {
  // files keeps its member default and recorder stays default-constructed; only the other members
  // are filled in below.
  ChatInputServices services;
  services.analytics = Analytics::shared();
  services.permissions = PermissionCenter::shared();
  services.permissionRequests = std::make_shared<PermissionRequests>(PermissionRequests::live());
  // The process's centre lives as long as the process; it is not owned here.
  services.speechAuthorization = std::shared_ptr<SpeechAuthorizationCenter>(
      &SpeechAuthorizationCenter::shared(), [](SpeechAuthorizationCenter*) {});
  services.presentCamera = [](std::function<void(const Image&)> completion) {
    CameraPickerView::present([completion](Image image) { completion(image); });
  };
  services.presentPhotoLibrary = [](ImageLoading loading,
                                    std::function<void(const Image&)> completion) {
    PhotoPickerView::present([completion](Image image) { completion(image); },
                             PickerServices::live(), std::move(loading));
  };
  return services;
}

ChatInputServicesKey::Value ChatInputServicesKey::defaultValue() {
  // A function-local static, built on the first call; every later call returns the same pointer.
  static const Value services =
      std::make_shared<const ChatInputServices>(ChatInputServices::live());
  return services;
}

}  // namespace tz
