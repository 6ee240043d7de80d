#pragma once

#include <memory>
#include <string>

namespace tz {

// Whether windows this program opens reach a user: a display is named
// (DISPLAY or WAYLAND_DISPLAY) and Qt is not told to draw offscreen.
bool desktopDisplayPresent();

// A small desktop window telling the user one thing: its message (plain
// text) over an OK button. The button, Return, Escape and the window's own
// close button all close it. Needs the DesktopApplication; main thread only.
class NoticeWindow {
 public:
  NoticeWindow(const std::string& title, const std::string& message);
  ~NoticeWindow();
  NoticeWindow(const NoticeWindow&) = delete;
  NoticeWindow& operator=(const NoticeWindow&) = delete;

  void show();
  bool isVisible() const;
  // Shows the window and runs the Qt event loop until it is closed.
  void exec();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tz
