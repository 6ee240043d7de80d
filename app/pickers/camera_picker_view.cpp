/*
 * Wraps the camera capture controller as a view and shows it once camera access is granted.
 * present asks the injected permissions for video access and picks the default device from the
 * injected cameras. It then hosts a CameraPickerView over the top controller. makeController gives
 * the controller a Coordinator that holds a copy of the view, so the completion travels with the
 * picker until the photo is taken.
 */
#include "app/pickers/camera_picker_view.h"

#include <utility>

#include "app/pickers/no_access_alert.h"
#include "app/resources/generated_strings.h"
#include "swiftui/representable.h"
#include "uikit/application.h"
#include "utils/swiftui/presentation.h"
#include "utils/uikit/application_helpers.h"
#include "utils/uikit/base_hosting_controller.h"

namespace tz {

void CameraPickerView::Coordinator::didFinishPicking(CameraCaptureController& picker,
                                                     const CameraPickerInfo& info) {
  // Prefers the edited image and falls back to the original when there is no edit.
  const auto& image = info.editedImage ? info.editedImage : info.originalImage;
  // With neither image there is nothing to hand over, so the screen just closes and completion is
  // never called.
  if (!image) {
    picker.dismiss(true);
    return;
  }
  // The completion and the photo are copied into the dismissal callback, so they outlive the
  // coordinator, and the photo arrives only after the screen has gone.
  picker.dismiss(true, [completion = parent.completion, photo = *image] {
    if (completion) completion(photo);
  });
}

void CameraPickerView::Coordinator::didCancel(CameraCaptureController& picker) {
  picker.dismiss(true);
}

std::shared_ptr<CameraCaptureController> CameraPickerView::makeController() const {
  auto picker = std::make_shared<CameraCaptureController>(device);
  picker->allowsEditing = true;
  picker->delegate = std::make_shared<Coordinator>(*this);
  return picker;
}

ui::View CameraPickerView::body(ui::Context&) const {
  // The view is copied into the factory so the representable can build the controller later,
  // independent of this instance.
  auto self = *this;
  return ui::UIViewControllerRepresentable<CameraCaptureController>(
             [self] { return self.makeController(); })
      .ignoresSafeArea();
}

void CameraPickerView::present(std::function<void(Image)> completion) {
  present(std::move(completion), PickerServices::live());
}

void CameraPickerView::present(std::function<void(Image)> completion, PickerServices services) {
  auto cameras = services.cameras;
  services.permissions.requestCaptureAccess(
      CaptureMediaType::video, [completion = std::move(completion), cameras](bool granted) {
        if (!granted) {
          presentNoAccessAlert(GeneratedStrings::General::noCameraAccessMessage());
          return;
        }
        // Runs inside the access callback; when no device is found, the no-camera alert replaces
        // the picker.
        auto device = defaultVideoDevice(cameras);
        if (!device) {
          presentNoAccessAlert(kNoCameraFoundMessage);
          return;
        }
        PresentArguments<BaseHostingController> arguments;
        arguments.parent = topViewController(UIApplication::shared());
        arguments.modalPresentationStyle = UIModalPresentationStyle::overFullScreen;
        tz::present<BaseHostingController>(ui::View(CameraPickerView{completion, device}),
                                           std::move(arguments));
      });
}

}  // namespace tz
