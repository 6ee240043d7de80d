#pragma once

#include <filesystem>
#include <functional>

#include "foundation/data.h"

namespace tz {

// How a stand-in of the system writes its state file: the bytes replace the
// file whole or not at all; a failure throws tz::Error. The app routes these
// writes through its own files, which report what could not be saved.
using StateFileWriter = std::function<void(const std::filesystem::path&, const Data&)>;

// Makes the file's folder when missing and writes the file atomically.
StateFileWriter directStateFileWriter();

}  // namespace tz
