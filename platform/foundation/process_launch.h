#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tz {

// Starts `arguments[0]` (looked up in PATH) with the argument vector as it
// is: no shell ever reads it. `onExit` runs on a helper thread with whether
// the program ended with status 0. False when it could not be started (then
// `onExit` is not called).
bool launchProcess(const std::vector<std::string>& arguments,
                   std::function<void(bool succeeded)> onExit = {});

// The full path of an executable program found in PATH.
std::optional<std::filesystem::path> findProgram(const std::string& name);

}  // namespace tz
