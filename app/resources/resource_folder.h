#pragma once

#include <filesystem>

namespace tz {

// The folder of the app's resource files (string tables, colours, icons,
// animations).
std::filesystem::path appResourceFolder();

}  // namespace tz
