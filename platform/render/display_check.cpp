#include "render/display_check.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QDir>
#include <QLibraryInfo>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <thread>
#include <vector>

namespace tz {
namespace {

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// The platforms of a QT_QPA_PLATFORM list ("wayland;xcb:option"), by name.
std::vector<std::string> platformNames(const std::string& list) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t end = std::min(list.find(';', start), list.size());
    const std::string entry = list.substr(start, end - start);
    const std::string name = entry.substr(0, entry.find(':'));
    if (!name.empty()) names.push_back(name);
    start = end + 1;
  }
  return names;
}

// An X server without other clients resets when its last one leaves, and
// refuses connections meanwhile (a bare Xvfb, an xinit session). A refused
// connection is tried again for a moment, and the one that answers is kept
// for the process's life: hanging up here would reset such a server just as
// Qt connects, and Qt ends the process when it cannot.
bool xDisplayAnswers(const std::string& display) {
  constexpr int kAttempts = 10;
  constexpr auto kPause = std::chrono::milliseconds(100);
  static xcb_connection_t* held = nullptr;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(kPause);
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection) == 0) {
      if (held != nullptr) xcb_disconnect(held);
      held = connection;
      return true;
    }
    xcb_disconnect(connection);
  }
  return false;
}

// A Wayland display is a socket: a path, or a name in XDG_RUNTIME_DIR.
bool waylandSocketAnswers(const std::string& name) {
  std::filesystem::path socketPath(name);
  if (socketPath.is_relative()) {
    const auto runtime = variable("XDG_RUNTIME_DIR");
    if (!runtime) return false;
    socketPath = std::filesystem::path(*runtime) / socketPath;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = socketPath.string();
  if (text.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  const int socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socketFd < 0) return false;
  const bool answered =
      ::connect(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  ::close(socketFd);
  return answered;
}

// Whether a Wayland platform plugin lies where Qt looks for plugins.
bool qtHasWaylandPlatform() {
  QStringList folders{QLibraryInfo::path(QLibraryInfo::PluginsPath)};
  if (const auto extra = variable("QT_PLUGIN_PATH")) {
    folders += QString::fromStdString(*extra).split(':', Qt::SkipEmptyParts);
  }
  for (const QString& folder : folders) {
    const QDir platforms(folder + QStringLiteral("/platforms"));
    if (!platforms.entryList({QStringLiteral("libqwayland*.so")}, QDir::Files).isEmpty()) {
      return true;
    }
  }
  return false;
}

std::string quoted(const std::string& text) { return "\u201c" + text + "\u201d"; }

// Why the displays asked for cannot be used, in plain words.
std::string problemText(const DisplaySettings& settings, const DisplayProbe& probe, bool wantsX,
                        bool wantsWayland) {
  const std::string lead = "Tezmo needs a graphical display: ";
  if (!settings.display && !settings.waylandDisplay) {
    return lead + "none was found (" + (wantsX ? "DISPLAY" : "WAYLAND_DISPLAY") + " is not set).";
  }
  std::vector<std::string> reasons;
  if (wantsX) {
    reasons.push_back(settings.display ? "the X display " + quoted(*settings.display) +
                                             " (DISPLAY) does not answer"
                                       : "DISPLAY is not set");
  }
  if (wantsWayland && settings.waylandDisplay) {
    const std::string named = "the Wayland display " + quoted(*settings.waylandDisplay);
    reasons.push_back(probe.waylandAnswers && probe.waylandAnswers(*settings.waylandDisplay)
                          ? named + " answers, but this Qt has no Wayland platform"
                          : named + " (WAYLAND_DISPLAY) does not answer");
  } else if (wantsWayland && !wantsX) {
    reasons.push_back("WAYLAND_DISPLAY is not set");
  }
  std::string text = lead;
  for (std::size_t i = 0; i < reasons.size(); ++i) {
    if (i > 0) text += i + 1 == reasons.size() ? ", and " : ", ";
    text += reasons[i];
  }
  return text + ".";
}

}  // namespace

DisplaySettings DisplaySettings::fromEnvironment() {
  return {variable("DISPLAY"), variable("WAYLAND_DISPLAY"), variable("QT_QPA_PLATFORM")};
}

DisplayProbe DisplayProbe::live() {
  return {xDisplayAnswers, waylandSocketAnswers, qtHasWaylandPlatform()};
}

DisplayChoice chooseDisplay(const DisplaySettings& settings, const DisplayProbe& probe) {
  const std::vector<std::string> named =
      settings.platform ? platformNames(*settings.platform) : std::vector<std::string>{};
  bool wantsX = named.empty();
  bool wantsWayland = named.empty();
  for (const std::string& name : named) {
    wantsX = wantsX || name == "xcb";
    wantsWayland = wantsWayland || std::string_view(name).starts_with("wayland");
  }
  // Qt draws somewhere that needs no display of ours (offscreen, vnc).
  if (!wantsX && !wantsWayland) return {};
  if (wantsX && settings.display && probe.xAnswers && probe.xAnswers(*settings.display)) return {};
  const bool waylandUsable = wantsWayland && settings.waylandDisplay && probe.qtHasWayland &&
                             probe.waylandAnswers && probe.waylandAnswers(*settings.waylandDisplay);
  if (waylandUsable) return {named.empty() ? "wayland" : "", ""};
  return {"", problemText(settings, probe, wantsX, wantsWayland)};
}

}  // namespace tz
