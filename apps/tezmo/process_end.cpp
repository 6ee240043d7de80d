/*
 * Flushes every C output stream and quick-exits, except in address-sanitized builds.
 */
#include "process_end.h"

#include <cstdio>
#include <cstdlib>

namespace tz {

void endProcessNow([[maybe_unused]] int code) {
#if !defined(__SANITIZE_ADDRESS__)
  std::fflush(nullptr);
  std::quick_exit(code);
#endif
}

}  // namespace tz
