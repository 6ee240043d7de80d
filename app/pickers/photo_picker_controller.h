#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "system/file_chooser.h"
#include "uikit/view_controller.h"

namespace tz {

enum class PhotoPickerFilter { any, images };

struct PhotoPickerConfiguration {
  PhotoPickerFilter filter = PhotoPickerFilter::any;
  int selectionLimit = 1;
};

// One picked item: the file the user chose.
struct PhotoPickerResult {
  std::filesystem::path file;
  friend bool operator==(const PhotoPickerResult&, const PhotoPickerResult&) = default;
};

// The photo picker: once shown, it asks the desktop's file chooser for one
// file (images only under the images filter) and hands the answer to its
// delegate on the main queue; no results means the user cancelled. It shows
// a short note while the chooser is open and does not close by itself.
class PhotoPickerController : public UIViewController {
 public:
  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual void didFinishPicking(PhotoPickerController& picker,
                                  std::vector<PhotoPickerResult> results) = 0;
  };

  PhotoPickerController(PhotoPickerConfiguration configuration,
                        std::shared_ptr<FileChooser> chooser);

  // Held strongly: the picker's delegate lives as long as the picker.
  std::shared_ptr<Delegate> delegate;
  const PhotoPickerConfiguration& configuration() const { return configuration_; }

  void loadView() override;
  void viewDidAppear(bool animated) override;

 private:
  PhotoPickerConfiguration configuration_;
  std::shared_ptr<FileChooser> chooser_;
  bool asked_ = false;
};

}  // namespace tz
