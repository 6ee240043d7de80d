#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "graphics/geometry.h"
#include "render/render_error.h"
#include "uikit/window.h"

namespace tz {

// The redraw check: on with TEZMO_REDRAW_CHECK=1 in the environment.
bool redrawCheckRequested();
// Where the redraw check keeps the pictures of a frame that differed:
// TEZMO_REDRAW_CHECK_PICTURES in the environment, else nowhere (empty).
std::filesystem::path redrawCheckPictureFolder();
// The diagnostics domain of the redraw check's reports.
inline constexpr const char* kRedrawCheckDomain = "tz.render.redraw-check";

struct WindowHostOptions {
  std::string title = "Tezmo";
  Size size{390, 844};  // points, at first; the window is resizable
  // Points. The scan tab's frame must hold "No camera found" between the
  // screen's top inset and the mode's title and picker over the tab bar: at
  // 240 points wide that needs 471 points of height (the chat needs less).
  Size minimumSize{240, 480};
  // After each frame (and each turn that found nothing to draw) the whole
  // window is drawn afresh and compared with the kept picture; a difference
  // is reported on the misuse channel (`kRedrawCheckDomain`) with the
  // frame's damage and the differing area. Costs a full redraw per frame.
  bool redrawCheck = redrawCheckRequested();
  // When not empty, a frame that differs also leaves the kept and the fresh
  // picture there as PNG files (redraw-frame-N-presented.png and
  // redraw-frame-N-fresh.png), named in the report.
  std::filesystem::path redrawCheckPictures = redrawCheckPictureFolder();
};

// What the last frame drew.
struct WindowHostFrame {
  Rect area;                   // the part of the window redrawn (points)
  Rect moved;                  // the part whose picture was shifted instead (scrolling)
  double drawnArea = 0;        // square points redrawn (area is their bounding box)
  int viewsDrawn = 0;          // views whose background or content was painted
  double blurredArea = 0;      // square points the frosted backgrounds' blurs read
  std::uint64_t sequence = 0;  // counts the frames drawn
};

// A real desktop window showing a UIWindow at the screen's device pixel
// ratio. It drives the main queue from the Qt event loop (switching it to the
// real clock) and keeps the window's picture between frames: a frame redraws
// only what views marked as changed (animating views: where they were and
// where they are), hands it to the screen at once, and draws none when
// nothing changed. Scrolled content is shifted in the
// kept picture and only the strip that moved in is drawn. Resizing the window resizes and
// lays out the UIWindow. Input: the left mouse button becomes one touch
// (hiding or closing mid-touch cancels it), the wheel and touchpad scroll
// (`sendScrollWheel`), keys and input-method text go to the first responder
// (`sendKeyEvent`); an Escape no view takes closes the top declarative sheet
// of the top screen, else cancels the top alert or sheet.
// A Qt application must exist. Main thread only.
class WindowHost {
 public:
  explicit WindowHost(std::shared_ptr<UIWindow> window, WindowHostOptions options = {});
  ~WindowHost();
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  void show();
  // Closes the window without asking the close request handler.
  void close();
  // Asked on the main thread when the user closes the window (the desktop's
  // close button or shortcut): false keeps it open. None closes at once.
  void setCloseRequestHandler(std::function<bool()> mayClose);
  bool isVisible() const;
  // Runs the Qt event loop until the last window closes; its exit code.
  int exec();
  // Writes what the window shows as a PNG file (its pixels); throws Error
  // when the file cannot be written.
  void saveScreenshot(const std::filesystem::path& path);

  // Draws what changed since the last frame now (the event loop does this by
  // itself); false when nothing had changed.
  bool drawPendingFrame();
  const WindowHostFrame& lastFrame() const;

 private:
  class Surface;
  std::unique_ptr<Surface> surface_;
};

}  // namespace tz
