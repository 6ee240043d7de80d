/*
 * Opens the log file named by TEZMO_FRAME_LOG for appending and writes one line for each frame the
 * window host reports. The FrameLog owns the FILE handle and closes it when destroyed.
 */
#include "render/detail/frame_log.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "foundation/diagnostics.h"
#include "foundation/process_info.h"

namespace tz::render_support {

std::unique_ptr<FrameLog> FrameLog::fromEnvironment() {
  const auto path = ProcessInfo::environment("TEZMO_FRAME_LOG");
  // An unset or empty variable means no log, so the caller gets null and writes nothing.
  if (!path || path->empty()) return nullptr;
  std::FILE* file = std::fopen(path->c_str(), "a");
  if (!file) {
    reportFailure("Window",
                  "the frame log " + *path + " cannot be opened: " + std::strerror(errno));
    return nullptr;
  }
  return std::make_unique<FrameLog>(file);
}

FrameLog::~FrameLog() { std::fclose(file_); }

void FrameLog::note(const WindowHostFrame& frame) {
  const double now =
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  const Rect& a = frame.area;
  const Rect& m = frame.moved;
  std::fprintf(file_, "%llu %.3f %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f\n",
               static_cast<unsigned long long>(frame.sequence), now, a.minX(), a.minY(), a.width(),
               a.height(), m.minX(), m.minY(), m.width(), m.height(), frame.drawnArea);
  // Flushed each frame so that a reader outside the process sees the line at once, not when the
  // buffer fills.
  std::fflush(file_);
}

}  // namespace tz::render_support
