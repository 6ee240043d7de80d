#include "render/desktop_application.h"

#include <QApplication>

namespace tz {

// Holding QApplication here keeps Qt out of the header; argc is passed on by reference.
struct DesktopApplication::Impl {
  Impl(int& argc, char** argv) : application(argc, argv) {}
  QApplication application;
};

DesktopApplication::DesktopApplication(int& argc, char** argv)
    : impl_(std::make_unique<Impl>(argc, argv)) {}

DesktopApplication::~DesktopApplication() = default;

}  // namespace tz
