/*
 * Holds the input bar's text, photo preview, stored attachment, dictation flag and photo wait, and
 * carries out the bar's commands on them. Every mutation sends objectWillChange before it writes,
 * and does nothing when the value would not change. Photos take this path: showImageSources, then
 * openCamera or openPhotoLibrary, a picker run on the main queue, and attachImage through weak
 * guards. There the photo is scaled, written through the services' files and kept as the
 * attachment that submit sends. The dictation hooks only set the flag and replace the text, and
 * analytics is optional.
 */
#include "chat/input/message_input_model.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "app/analytics/analytics.h"
#include "app/files/save_failure_reason.h"
#include "app/images/image_processing.h"
#include "app/resources/asset_symbols.h"
#include "app/resources/generated_strings.h"
#include "app/resources/icon_rendering.h"
#include "chat/input/text_trimming.h"
#include "dispatch/main_queue.h"
#include "dispatch/weak_guard.h"
#include "uikit/alert_controller.h"
#include "uikit/system_colors.h"
#include "utils/core/soft_assertion.h"
#include "utils/uikit/alerts.h"
#include "utils/uikit/application_helpers.h"

namespace tz {

namespace Strings = GeneratedStrings;

Size messageInputPreviewSize(const Size& imageSize) {
  const double smaller = std::min(imageSize.width, imageSize.height);
  // The epsilon check avoids dividing by a zero height; a zero width also gives a square.
  double ratio =
      smaller < std::numeric_limits<double>::epsilon() ? 1.0 : imageSize.width / imageSize.height;
  ratio = std::clamp(ratio, 0.6, 2.0);
  // For example, 300 x 200 gives ratio 1.5 and a preview of 150 x 100, and 100 x 1000 gives 0.1,
  // clamped to 0.6, so 60 x 100.
  return {100 * ratio, 100};
}

MessageInputModel::MessageInputModel(std::shared_ptr<const ChatInputServices> services)
    : services_(std::move(services)) {}

// Observers must hear of a change before it happens, so every setter calls this ahead of its
// write.
void MessageInputModel::changed() { objectWillChange().send(); }

void MessageInputModel::setText(std::string text) {
  if (text == text_) return;
  changed();
  text_ = std::move(text);
}

MessageInputTrailingControl MessageInputModel::trailingControl(bool generating) const {
  if (generating) return MessageInputTrailingControl::stop;
  // Text of only spaces and newlines trims to empty, so the microphone stays.
  if (!trimmingWhitespaceAndNewlines(text_).empty() && !recordingSpeech_) {
    return MessageInputTrailingControl::send;
  }
  return MessageInputTrailingControl::microphone;
}

bool MessageInputModel::showsClearButton() const { return !text_.empty() && !recordingSpeech_; }

void MessageInputModel::submit(const ActionHandler& action) {
  // What is sent is the stored attachment, not the preview image.
  const auto message =
      MessageInputAction::send(trimmingWhitespaceAndNewlines(text_), imageAttachment_);
  // A missing handler counts as a refusal, and nothing is cleared.
  const bool accepted = action && action(message);
  if (!accepted) return;
  changed();
  text_.clear();
  image_.reset();
  imageAttachment_.reset();
}

void MessageInputModel::stopGenerating(const ActionHandler& action) {
  if (action) action(MessageInputAction::stopGenerating());
}

void MessageInputModel::clearText() { setText({}); }

void MessageInputModel::removeImage() {
  if (!image_ && !imageAttachment_) return;
  changed();
  image_.reset();
  imageAttachment_.reset();
}

void MessageInputModel::attachImage(const Image& image, const std::string& source) {
  photoProgress_->end();
  // Scaled to fit within kMaxImagePixels on each side before it is shown or written.
  const Image scaled = downscaledToFit(image, Size{kMaxImagePixels, kMaxImagePixels});
  changed();
  image_ = scaled;
  try {
    // make writes through the services' files and throws on failure; on success it replaces any
    // earlier attachment.
    ImageAttachment attachment = ImageAttachment::make(scaled, services_->files);
    changed();
    imageAttachment_ = std::move(attachment);
  } catch (const std::exception& failure) {
    softAssertionFailure("failed to attach image");
    // The preview must not show a photo that would not be sent, nor may an
    // earlier photo's attachment go out under it.
    changed();
    image_.reset();
    imageAttachment_.reset();
    presentOnTop(singleActionAlert(
                     Strings::General::oops(),
                     photoNotAttachedMessage(failure, Strings::Project::attachImageFailedDropped()),
                     Strings::General::ok(), true),
                 true);
    return;
  }
  // Reached only on success; the catch returns before this.
  log("Message Image Attached", {{"Source", source}});
}

namespace {

// Pixels per point of the sheet's icons, sharp on any screen the window opens on.
constexpr double kSheetIconScale = 3;

}  // namespace

void MessageInputModel::showImageSources() {
  auto sheet = std::make_shared<UIAlertController>(Strings::Project::importFile(), std::nullopt,
                                                   UIAlertControllerStyle::actionSheet);
  sheet->addAction(
      std::make_shared<UIAlertAction>(Strings::General::cancel(), UIAlertActionStyle::cancel));
  auto library = std::make_shared<UIAlertAction>(
      Strings::Project::photoLibrary(), UIAlertActionStyle::defaultStyle,
      guardWeak(*this, [](MessageInputModel& self, UIAlertAction&) { self.openPhotoLibrary(); }));
  auto camera = std::make_shared<UIAlertAction>(
      Strings::Project::takePhoto(), UIAlertActionStyle::defaultStyle,
      guardWeak(*this, [](MessageInputModel& self, UIAlertAction&) { self.openCamera(); }));
  // Icon and title at the row's leading edge; the icon takes the sheet's tint.
  for (const auto& [action, icon] : {std::pair{library, AssetSymbols::photoSymbol30()},
                                     {camera, AssetSymbols::cameraSymbol30()}}) {
    // Rendered at kSheetIconScale pixels per point from the black palette.
    action->image = renderIcon(icon.image(), kSheetIconScale, IconPalette(Color::black()));
    action->titleTextAlignment = TextAlignment::left;
    sheet->addAction(action);
  }
  // The sheet's tint is the label colour, so its titles and icons match the text.
  sheet->view()->setTintColor(labelColor());
  presentOnTop(sheet, true);
}

namespace {

// Runs the picker on the main queue; the photo comes back to the bar in a
// later turn of it.
void pickInto(const ChatInputServices::ImagePicker& picker, std::weak_ptr<MessageInputModel> weak,
              std::string source) {
  // Copies of the picker and source go into the block. A missing picker is reported and nothing is
  // shown.
  MainQueue::shared().async([picker, weak, source] {
    if (!picker) {
      softAssertionFailure("no image picker");
      return;
    }
    // The photo is delivered on the main queue, and only while the model is alive.
    picker(guardWeakOnMain(weak, [source](MessageInputModel& self, const Image& image) {
      self.attachImage(image, source);
    }));
  });
}

}  // namespace

void MessageInputModel::openCamera() {
  pickInto(services_->presentCamera, weakOf(*this), "camera");
}

void MessageInputModel::openPhotoLibrary() {
  const auto picker = services_->presentPhotoLibrary;
  // Both callbacks are built before the queue hop and hold the model only weakly.
  auto loading = guardWeakOnMain(
      *this, [](MessageInputModel& self, bool isLoading) { self.photoLoading(isLoading); });
  auto picked = guardWeakOnMain(*this, [](MessageInputModel& self, const Image& image) {
    self.attachImage(image, "photos");
  });
  MainQueue::shared().async([picker, loading, picked] {
    if (!picker) {
      softAssertionFailure("no image picker");
      return;
    }
    picker(loading, picked);
  });
}

void MessageInputModel::photoLoading(bool loading) {
  // True starts the wait shown in the preview's place. False ends it after a failed read; a read
  // photo ends it in attachImage.
  if (loading) {
    photoProgress_->begin();
  } else {
    photoProgress_->end();
  }
}

void MessageInputModel::recordingStarted() {
  // A repeated start sends no notification.
  if (recordingSpeech_) return;
  changed();
  recordingSpeech_ = true;
}

void MessageInputModel::recordingCancelled() {
  if (!recordingSpeech_) return;
  changed();
  recordingSpeech_ = false;
}

void MessageInputModel::finishRecording() {
  if (recordingSpeech_) {
    changed();
    recordingSpeech_ = false;
  }
  // Logged on every call, even when the flag was already clear.
  log("Message Text Recorded");
}

// Each result replaces the whole text; an identical result sends no notification.
void MessageInputModel::recognized(const std::string& transcription) { setText(transcription); }

void MessageInputModel::log(const std::string& name,
                            std::map<std::string, std::string> parameters) const {
  // With no analytics service, nothing is logged.
  if (services_->analytics) {
    services_->analytics->log(AnalyticsEvent::plain(name, std::move(parameters)));
  }
}

}  // namespace tz
