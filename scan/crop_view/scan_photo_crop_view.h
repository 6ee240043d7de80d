#pragma once

#include "graphics/geometry.h"
#include "graphics/image.h"
#include "scan/crop/scan_photo_crop_model.h"
#include "swiftui/view.h"

namespace tz {

// The photo crop screen: the photo fitted to the screen under a draggable
// crop frame, a title and the Retake and Done buttons. Done stores the cut
// photo and hands it to `completion`; both buttons close the screen through
// its services' dismiss.
struct ScanPhotoCropView {
  Image image;
  Point cropOffset;
  ScanPhotoCropModel::Completion completion;
  ScanPhotoCropModel::Services services;

  static constexpr const char* kTitle = "Crop the photo to fit the frame";

  ui::View body(ui::Context& context) const;
};

// A filled, rounded scan button: 128 x 44 points, heavy 16 white text.
ui::View scanFilledButton(const std::string& title, const Color& background,
                          std::function<void()> action);

// The blurred dark backdrop of the scan screens' titles.
ui::View scanTitleBackdrop();

}  // namespace tz
