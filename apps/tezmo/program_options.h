#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tz {

// What the command line asks the program to do.
struct ProgramOptions {
  enum class Mode { window, snapshot, help, catalogue };
  Mode mode = Mode::window;
  std::string snapshotFile;
  std::string screen = "chat";
  std::optional<std::string> appearance;  // "light" or "dark"
  std::vector<std::string> catalogueArguments;
};

// The screens --snapshot draws.
const std::vector<std::string>& snapshotScreens();

// Parses the arguments after the program's name. Throws std::invalid_argument
// with a message for the user on anything it does not know.
ProgramOptions parseProgramOptions(const std::vector<std::string>& arguments);

// The text of --help.
std::string programUsage();

}  // namespace tz
