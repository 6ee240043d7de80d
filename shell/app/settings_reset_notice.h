#pragma once

#include <filesystem>
#include <string>

namespace tz {

// What the user is told when the settings file could not be read at start:
// the settings start anew, and the unreadable file is kept at `keptAside`.
std::string settingsResetMessage(const std::filesystem::path& keptAside);

// Shows that as an alert over whatever the window shows.
void showSettingsReset(const std::filesystem::path& keptAside);

}  // namespace tz
