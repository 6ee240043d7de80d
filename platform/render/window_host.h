#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "graphics/geometry.h"
#include "render/render_error.h"
#include "uikit/window.h"

namespace tz {

struct WindowHostOptions {
  std::string title = "Tezmo";
  Size size{390, 844};  // points; the window keeps this size
};

// A real desktop window showing a UIWindow. It drives the main queue from the
// Qt event loop (switching it to the real clock), redraws after the queue ran
// and while animations or activity wheels run, and turns mouse presses,
// moves and releases into one touch delivered through the window's hit
// testing. A Qt application must exist. Main thread only.
class WindowHost {
 public:
  explicit WindowHost(std::shared_ptr<UIWindow> window, WindowHostOptions options = {});
  ~WindowHost();
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  void show();
  void close();
  bool isVisible() const;
  // Runs the Qt event loop until the last window closes; its exit code.
  int exec();
  // Writes what the screen shows of the window as a PNG file; throws Error
  // when the screen cannot be read or the file not written.
  void saveScreenshot(const std::filesystem::path& path) const;

 private:
  class Surface;
  std::unique_ptr<Surface> surface_;
};

}  // namespace tz
