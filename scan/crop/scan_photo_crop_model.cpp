/*
 * Fits the photo to the screen and lets the crop editor work in shown points. On Done, the frame
 * is mapped back to the photo's own units, and the photo is cut, downsized and stored. layout must
 * run before cropImage, since it records the shown size that cropImage divides by. A failed store
 * returns before analytics, dismissal and completion.
 */
#include "scan/crop/scan_photo_crop_model.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

#include "app/files/save_failure_reason.h"
#include "app/images/image_processing.h"
#include "app/resources/generated_strings.h"
#include "utils/core/soft_assertion.h"

namespace tz {

namespace {

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

}  // namespace

double photoFitScale(const Size& screen, const Size& photo) {
  // Checked before the screen, so a photo without area gives 1 even on an empty screen.
  if (photo.width < kEpsilon && photo.height < kEpsilon) return 1;
  if (screen.width < kEpsilon || screen.height < kEpsilon) return 0;
  // The smaller ratio wins, so both sides fit: a 390 x 844 screen and a 3000 x 4000 photo give
  // min(0.211, 0.13) = 0.13.
  return std::min(screen.height / photo.height, screen.width / photo.width);
}

ScanPhotoCropModel::ScanPhotoCropModel(Image image, Point cropOffset, Completion completion,
                                       Services services)
    : image_(std::move(image)),
      cropOffset_(cropOffset),
      completion_(std::move(completion)),
      services_(std::move(services)),
      editor_(kInitialCropFrame, true, cropOffset_) {}

Rect ScanPhotoCropModel::layout(const Size& screen) {
  const Size photo = image_.size();
  const double scale = photoFitScale(screen, photo);
  const Size shown{scale * photo.width, scale * photo.height};
  imageSize_ = shown;
  editor_.appear(shown);
  return Rect((screen.width - shown.width) / 2, (screen.height - shown.height) / 2, shown.width,
              shown.height);
}

void ScanPhotoCropModel::cropImage() {
  // Not laid out yet: there is no shown photo to measure the frame against.
  if (!(imageSize_.width >= kEpsilon)) return;
  // Photo units per shown point, the inverse of the fit scale. For example, a 3000-wide photo
  // shown 390 wide gives about 7.69, so a 250-point frame cuts about 1923 units.
  const double s = image_.size().width / imageSize_.width;
  const Rect& frame = editor_.frame();
  const Image cut = cropped(
      image_, Rect(s * frame.minX(), s * frame.minY(), s * frame.width(), s * frame.height()));
  const Image scaled = downscaledToFit(cut, kAttachmentPixels);
  ImageAttachment attachment;
  try {
    attachment = ImageAttachment::make(scaled, services_.files);
  } catch (const std::exception& failure) {
    softAssertionFailure("failed to create scanned image attachment");
    if (services_.showFailure) {
      services_.showFailure(
          photoNotAttachedMessage(failure, GeneratedStrings::Project::attachImageFailedKept()));
    }
    return;
  }
  services_.analytics->log(AnalyticsEvent::plain("Scan Image Cropped"));
  services_.dismiss();
  completion_(attachment);
}

void ScanPhotoCropModel::retake() {
  services_.analytics->log(AnalyticsEvent::plain("Scan Image Retake Pressed"));
  services_.dismiss();
}

}  // namespace tz
