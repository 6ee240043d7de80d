#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/analytics/analytics.h"
#include "app/files/files.h"
#include "chat/model/image_attachment.h"
#include "graphics/geometry.h"
#include "graphics/image.h"
#include "scan/crop/crop_edit_model.h"

namespace tz {

// The photo crop screen without its drawing: fits the photo to the screen,
// holds the crop frame's editor, and cuts, scales and stores the photo on
// Done. Main queue only.
class ScanPhotoCropModel {
 public:
  using Completion = std::function<void(const ImageAttachment&)>;

  struct Services {
    Files files;
    std::shared_ptr<Analytics> analytics;
    // Closes the screen.
    std::function<void()> dismiss;
    // Tells the user over the screen why Done could not store the photo.
    std::function<void(const std::string& message)> showFailure;
  };

  static constexpr Rect kInitialCropFrame{0, 0, 250, 200};
  static constexpr Size kAttachmentPixels{1024, 1024};

  // `cropOffset`: where the frame's centre starts, from the shown photo's centre.
  ScanPhotoCropModel(Image image, Point cropOffset, Completion completion, Services services);

  const Image& image() const { return image_; }
  const Point& cropOffset() const { return cropOffset_; }
  // The photo's size as shown; zero until the first layout.
  const Size& imageSize() const { return imageSize_; }
  const Rect& cropFrame() const { return editor_.frame(); }
  CropEditModel& editor() { return editor_; }

  // Lays the photo out, aspect fit and centred, on a screen of `screen`
  // points; returns its shown frame. The editor appears with it.
  Rect layout(const Size& screen);

  // Done: cuts the photo to the frame, scales it to fit 1024 x 1024 pixels,
  // stores it, logs "Scan Image Cropped", dismisses and completes. Nothing
  // before the photo has been laid out. A failed store keeps the screen open
  // and shows why, each time.
  void cropImage();
  // Retake: logs "Scan Image Retake Pressed" and dismisses.
  void retake();

 private:
  Image image_;
  Point cropOffset_;
  Completion completion_;
  Services services_;
  Size imageSize_;
  CropEditModel editor_;
};

// Points of the screen per point of the photo when the photo is fitted
// inside it: 1 for a photo without area, 0 for a screen without area.
double photoFitScale(const Size& screen, const Size& photo);

}  // namespace tz
