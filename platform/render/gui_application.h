#pragma once

#include <memory>

namespace tz {

// A plain Qt application for drawing and text, lighter than the window
// program's DesktopApplication, for as long as it lives. Headless draws
// without a display (Qt's offscreen platform) unless QT_QPA_PLATFORM
// already names one.
class GuiApplication {
 public:
  GuiApplication(int& argc, char** argv, bool headless);
  ~GuiApplication();
  GuiApplication(const GuiApplication&) = delete;
  GuiApplication& operator=(const GuiApplication&) = delete;

 private:
  struct Instance;
  std::unique_ptr<Instance> instance_;
};

}  // namespace tz
