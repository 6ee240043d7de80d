#pragma once

// The window host's frame log (this library's .cpp files only).

#include <cstdio>
#include <memory>

#include "render/window_host.h"

namespace tz::render_support {

// Each frame a window host draws, one line appended to the file named by
// TEZMO_FRAME_LOG: the frame's number, the steady clock's seconds when it
// was drawn (the system's monotonic clock), the bounding box of what it
// redrew and the one it shifted (points: x y width height) and the square
// points redrawn. Lets a test outside the process see when the window rests.
class FrameLog {
 public:
  // The log the environment asks for, or none. A file that cannot be opened
  // is reported on the diagnostics channel.
  static std::unique_ptr<FrameLog> fromEnvironment();
  explicit FrameLog(std::FILE* file) : file_(file) {}
  ~FrameLog();
  FrameLog(const FrameLog&) = delete;
  FrameLog& operator=(const FrameLog&) = delete;

  void note(const WindowHostFrame& frame);

 private:
  std::FILE* file_;
};

}  // namespace tz::render_support
