#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "system/file_chooser.h"

namespace tz::detail {

// Opens the desktop's file dialog without blocking; `done` gets the chosen
// file, or none when cancelled or when no dialog can be shown. Main thread.
void showFileDialog(const FileChooserRequest& request,
                    std::function<void(std::optional<std::filesystem::path>)> done);

}  // namespace tz::detail
