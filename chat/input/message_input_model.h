#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/kit/progress_delay.h"
#include "chat/input/chat_input_services.h"
#include "chat/input/message_input_action.h"
#include "chat/model/image_attachment.h"
#include "combine/observable_object.h"
#include "combine/published.h"
#include "graphics/geometry.h"
#include "graphics/image.h"

namespace tz {

// The control at the trailing end of the input bar.
enum class MessageInputTrailingControl { stop, send, microphone };

// The preview of a picked photo: 100 points high, as wide as the photo's
// aspect ratio allows within 0.6 ... 2 (a square when a side is zero).
Size messageInputPreviewSize(const Size& imageSize);

// The input bar's own state (text, photo preview, stored attachment,
// dictation flag) and the operations behind its controls. Main queue only.
class MessageInputModel : public ObservableObject,
                          public std::enable_shared_from_this<MessageInputModel> {
 public:
  using ActionHandler = std::function<bool(const MessageInputAction&)>;

  static constexpr double kMaxImagePixels = 1024;

  explicit MessageInputModel(std::shared_ptr<const ChatInputServices> services);

  const std::string& text() const { return text_; }
  void setText(std::string text);
  const std::optional<Image>& image() const { return image_; }
  const std::optional<ImageAttachment>& imageAttachment() const { return imageAttachment_; }
  bool recordingSpeech() const { return recordingSpeech_; }
  // The wait while a photo picked from the library is read; its indicator
  // takes the preview's place when the wait runs long.
  const std::shared_ptr<ProgressDelay>& photoProgress() const { return photoProgress_; }

  // Stop while generating; send while the trimmed text is not empty and no
  // dictation runs; else the microphone. A photo alone is not sendable.
  MessageInputTrailingControl trailingControl(bool generating) const;
  // While there is any text (spaces count) and no dictation runs.
  bool showsClearButton() const;

  // Reports `send` with the trimmed text and the attachment; clears text,
  // preview and attachment when the handler answers true.
  void submit(const ActionHandler& action);
  // Reports `stopGenerating`; its answer changes nothing.
  void stopGenerating(const ActionHandler& action);
  void clearText();
  void removeImage();
  // The picked photo, scaled to fit 1024 x 1024 pixels, becomes the preview
  // and is written as an attachment, ending a wait for it; "Message Image Attached" is logged with
  // the source ("camera" or "photos"). When the write fails the preview is
  // dropped with any earlier attachment, so what is shown is what is sent,
  // and the user is told.
  void attachImage(const Image& image, const std::string& source);

  // The attach button: an action sheet of the photo library and the camera.
  void showImageSources();
  void openCamera();
  void openPhotoLibrary();
  // The photo library's picker started (true) or failed (false) reading.
  void photoLoading(bool loading);

  // Dictation: results replace the whole text; start and cancel set the
  // flag; finishing clears it and logs "Message Text Recorded".
  void recordingStarted();
  void recordingCancelled();
  void finishRecording();
  void recognized(const std::string& transcription);

 private:
  void changed();
  void log(const std::string& name, std::map<std::string, std::string> parameters = {}) const;

  std::shared_ptr<const ChatInputServices> services_;
  std::string text_;
  std::optional<Image> image_;
  std::optional<ImageAttachment> imageAttachment_;
  bool recordingSpeech_ = false;
  std::shared_ptr<ProgressDelay> photoProgress_ = std::make_shared<ProgressDelay>();
};

}  // namespace tz
