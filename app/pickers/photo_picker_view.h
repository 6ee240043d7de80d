#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/pickers/photo_picker_controller.h"
#include "app/pickers/picker_services.h"
#include "graphics/image.h"
#include "swiftui/view.h"

namespace tz {

// The photo picker as a view: once it has closed, `completion` gets the
// results and the image read from the first one.
struct PhotoPickerView {
  PhotoPickerConfiguration configuration;
  std::function<void(std::vector<PhotoPickerResult>, Image)> completion;
  std::shared_ptr<FileChooser> chooser;
  // Told true on the main queue when a picked file starts being read, and
  // false when it could not be read; may be empty.
  std::function<void(bool loading)> loading;

  class Coordinator;

  std::shared_ptr<PhotoPickerController> makeController() const;
  ui::View body(ui::Context& context) const;

  // Asks for photo-library access, then shows the picker (images only, one
  // photo) as a form sheet over the top controller; any status but
  // authorised or limited shows the "No Access" alert. The image reaches the
  // caller only through `completion`.
  static void present(std::function<void(Image)> completion);
  static void present(std::function<void(Image)> completion, PickerServices services,
                      std::function<void(bool loading)> loading = {});
};

// The picker's delegate, made once per picker with the view as parent.
class PhotoPickerView::Coordinator : public PhotoPickerController::Delegate {
 public:
  explicit Coordinator(PhotoPickerView parent) : parent(std::move(parent)) {}
  // No results: closes the picker. Otherwise closes the picker at once and
  // reads the first file upright off the main queue (the parent hears that
  // loading started), then hands the image to the parent's completion; a
  // file that cannot be read tells the user why in an alert.
  void didFinishPicking(PhotoPickerController& picker,
                        std::vector<PhotoPickerResult> results) override;

  PhotoPickerView parent;
};

// The title of the alert shown when a picked file cannot be read as an image.
inline constexpr const char* kPhotoUnreadableTitle = "Can\u2019t Open Photo";

}  // namespace tz
