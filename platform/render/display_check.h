#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tz {

// What the environment names of the displays (an unset or empty variable is none).
struct DisplaySettings {
  std::optional<std::string> display;         // DISPLAY, an X display
  std::optional<std::string> waylandDisplay;  // WAYLAND_DISPLAY
  std::optional<std::string> platform;        // QT_QPA_PLATFORM, Qt's platforms to try
  static DisplaySettings fromEnvironment();
};

// Asks whether displays answer: the real ones, or a test's stand-ins.
struct DisplayProbe {
  std::function<bool(const std::string& display)> xAnswers;
  std::function<bool(const std::string& name)> waylandAnswers;
  bool qtHasWayland = false;  // Qt's Wayland platform is installed
  // Connects to the X server (libxcb) and the Wayland socket, and hangs up.
  static DisplayProbe live();
};

// How the window program reaches a display, decided before Qt is asked for
// a window (Qt ends the process when its platform finds no display).
struct DisplayChoice {
  // The Qt platform to name in QT_QPA_PLATFORM; empty leaves Qt's choice.
  std::string platform;
  // Why no window can open, one sentence for the user; empty when one can.
  std::string problem;
};

// A platform Qt draws on without a display (offscreen, vnc) is left alone;
// otherwise an X display or a Wayland one (with Qt's Wayland platform) must
// answer. Wayland is named to Qt only when no X display answers and Qt was
// told nothing.
DisplayChoice chooseDisplay(const DisplaySettings& settings, const DisplayProbe& probe);

}  // namespace tz
