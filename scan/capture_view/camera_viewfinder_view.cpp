/*
 * Draws the camera's live preview. CameraPreview subscribes to a session's preview frames, hops
 * each one to the main queue and republishes it unless its pixels match the frame already shown.
 * CameraViewfinderView keeps one preview as state and paints the newest frame aspect-filled over
 * the dark background, or the background alone when noCamera is set.
 */
#include "scan/capture_view/camera_viewfinder_view.h"

#include <algorithm>
#include <utility>

#include "app/resources/asset_symbols.h"
#include "dispatch/main_queue.h"
#include "swiftui/drawing.h"

namespace tz {

// Example: a 1000 x 500 image in 0,0,300,600 bounds gives scale max(0.3, 1.2) = 1.2, so a 1200 x
// 600 rect at x = 150 - 600 = -450, y = 0.
Rect aspectFillRect(const Size& imageSize, const Rect& bounds) {
  // A zero or negative side returns the bounds unchanged, avoiding a division by zero.
  if (imageSize.width <= 0 || imageSize.height <= 0) return bounds;
  const double scale =
      std::max(bounds.width() / imageSize.width, bounds.height() / imageSize.height);
  const double width = imageSize.width * scale;
  const double height = imageSize.height * scale;
  return Rect(bounds.midX() - width / 2, bounds.midY() - height / 2, width, height);
}

Color viewfinderBackgroundColor() {
  return AssetSymbols::backgroundPrimary().color().resolved(UserInterfaceStyle::dark);
}

void drawViewfinder(Canvas& canvas, const Size& size, const std::optional<Image>& frame) {
  const Rect area(0, 0, size.width, size.height);
  canvas.fillRect(area, viewfinderBackgroundColor());
  if (!frame || !frame->hasBitmap()) return;
  // Save and restore keep the clip from affecting later drawing on the same canvas.
  canvas.save();
  canvas.clipToRect(area);
  canvas.drawImage(*frame, aspectFillRect(frame->size(), area));
  canvas.restore();
}

std::shared_ptr<CameraPreview> CameraPreview::make(std::shared_ptr<CaptureSession> session) {
  auto preview = std::make_shared<CameraPreview>(Passkey{});
  // Without a session the preview keeps no subscription and never gets a frame.
  if (!session) return preview;
  std::weak_ptr<CameraPreview> weak = preview;
  // frames_ holds the subscription for the preview's lifetime; the weak captures keep the
  // subscription from keeping the preview alive.
  preview->frames_ = session->previewFrames().sink([weak](const Image& frame) {
    MainQueue::shared().async([weak, frame] {
      if (auto self = weak.lock()) self->show(frame);
    });
  });
  return preview;
}

namespace {

bool samePicture(const Image& a, const Image& b) {
  // Checks equality first, then scale and orientation, and compares pixel bytes last.
  if (a == b) return true;
  if (a.scale() != b.scale() || a.orientation() != b.orientation()) return false;
  const auto& x = a.bitmap();
  const auto& y = b.bitmap();
  // Two images that both lack a bitmap count as the same only when they are equal.
  return x && y && x->width == y->width && x->height == y->height && x->bytes == y->bytes;
}

}  // namespace

void CameraPreview::show(Image frame) {
  if (frame_ && samePicture(*frame_, frame)) return;
  // Observers are notified before the frame is replaced.
  objectWillChange().send();
  frame_ = std::move(frame);
}

ui::View CameraViewfinderView::body(ui::Context& context) const {
  const auto session = this->session;
  const auto preview = context.stateObject([session] { return CameraPreview::make(session); });
  // With noCamera set no frame is drawn, even if the preview holds one.
  const std::optional<Image> frame = noCamera ? std::nullopt : preview->frame();
  return ui::CanvasView(
             [frame](Canvas& canvas, const Size& size) { drawViewfinder(canvas, size, frame); })
      .allowsHitTesting(false)
      .ignoresSafeArea()
      .accessibilityIdentifier("viewfinder");
}

}  // namespace tz
