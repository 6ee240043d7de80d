#pragma once

#include <string_view>

namespace tz {

// Stops the program for a resource that the app ships and cannot run
// without: writes `message` to standard error and aborts.
[[noreturn]] void resourceFailure(std::string_view message);

}  // namespace tz
