#pragma once

#include <memory>

namespace tz {

// The Qt application a window program runs on: a widgets application, so
// that the desktop's file dialog (FileChooser) can open over the window. Make
// one in main before any window host and keep it for the program's life.
class DesktopApplication {
 public:
  DesktopApplication(int& argc, char** argv);
  ~DesktopApplication();
  DesktopApplication(const DesktopApplication&) = delete;
  DesktopApplication& operator=(const DesktopApplication&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tz
