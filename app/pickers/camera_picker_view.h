#pragma once

#include <functional>
#include <memory>

#include "app/pickers/camera_capture_controller.h"
#include "app/pickers/picker_services.h"
#include "graphics/image.h"
#include "media/capture_device.h"
#include "swiftui/view.h"

namespace tz {

// The camera's capture screen as a view: one photo goes to `completion`
// once the screen has closed.
struct CameraPickerView {
  std::function<void(Image)> completion;
  // The camera shown; none shows the no-camera message.
  std::shared_ptr<CaptureDevice> device;

  class Coordinator;

  // A capture screen with editing allowed and this view's coordinator as
  // its delegate.
  std::shared_ptr<CameraCaptureController> makeController() const;
  ui::View body(ui::Context& context) const;

  // Asks for camera access, then shows the capture screen over the top
  // controller; refused access shows the "No Access" alert, and a machine
  // without a camera the same alert saying no camera was found. The photo
  // reaches the caller only through `completion`. Main queue.
  static void present(std::function<void(Image)> completion);
  static void present(std::function<void(Image)> completion, PickerServices services);
};

// The capture screen's delegate, made once per picker with the view as parent.
class CameraPickerView::Coordinator : public CameraCaptureController::Delegate {
 public:
  explicit Coordinator(CameraPickerView parent) : parent(std::move(parent)) {}
  // Closes the picker; a photo (the edited one when there is one) then
  // goes to the parent's completion.
  void didFinishPicking(CameraCaptureController& picker, const CameraPickerInfo& info) override;
  void didCancel(CameraCaptureController& picker) override;

  CameraPickerView parent;
};

}  // namespace tz
