#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tz {

// Draws one screen of the app, as a new user sees it, into a PNG file: the
// app runs over a fresh temporary data folder that is removed afterwards,
// nobody is asked for permissions, and the outside services are not started.
// A Qt application must exist. Throws Error when the file cannot be written.
void writeScreenSnapshot(const std::filesystem::path& file, const std::string& screen,
                         const std::optional<std::string>& appearance);

}  // namespace tz
