#pragma once

#include <memory>
#include <optional>

#include "combine/cancellable.h"
#include "combine/observable_object.h"
#include "graphics/canvas.h"
#include "graphics/image.h"
#include "media/capture_session.h"
#include "swiftui/view.h"

namespace tz {

// The newest preview frame of a capture session, kept on the main queue.
// Frames arrive on the device's thread; each is handed to the main queue
// and announced there.
class CameraPreview : public ObservableObject, public std::enable_shared_from_this<CameraPreview> {
 public:
  static std::shared_ptr<CameraPreview> make(std::shared_ptr<CaptureSession> session);

  const std::optional<Image>& frame() const { return frame_; }
  // Shows a frame as if the session had sent it (main queue). A frame with
  // the pixels already shown (a still file source) is not announced.
  void show(Image frame);

 private:
  struct Passkey {};

 public:
  explicit CameraPreview(Passkey) {}

 private:
  std::optional<Image> frame_;
  AnyCancellable frames_;
};

// The live picture of a capture session, filling the view (aspect fill,
// centred, cut to the bounds) over the dark background, drawn on the
// canvas. It never starts or stops the session, takes no touches and
// ignores every safe area. With `noCamera` it shows the background alone
// (the capture overlay says that this machine has no camera).
struct CameraViewfinderView {
  std::shared_ptr<CaptureSession> session;
  bool noCamera = false;

  ui::View body(ui::Context& context) const;
};

// Where an image of `imageSize` lies when it fills `bounds` keeping its
// aspect ratio (centred; the overflow is cut away by the caller).
Rect aspectFillRect(const Size& imageSize, const Rect& bounds);

// The background under the live picture: "background-primary" in its dark
// appearance.
Color viewfinderBackgroundColor();

// Draws a frame filling `size` over the background; only the background
// without a frame.
void drawViewfinder(Canvas& canvas, const Size& size, const std::optional<Image>& frame);

}  // namespace tz
