/*
 * Holds the QGuiApplication behind a private struct, so no Qt header reaches the public class.
 */
#include "render/gui_application.h"

#include <QGuiApplication>
#include <cstdlib>

namespace tz {

struct GuiApplication::Instance {
  Instance(int& argc, char** argv) : app(argc, argv) {}
  QGuiApplication app;
};

GuiApplication::GuiApplication(int& argc, char** argv, bool headless) {
  // The 0 keeps any QT_QPA_PLATFORM already set, and it must be set before Qt starts.
  if (headless) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  instance_ = std::make_unique<Instance>(argc, argv);
}

GuiApplication::~GuiApplication() = default;

}  // namespace tz
