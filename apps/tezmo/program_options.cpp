/*
 * Turns the command-line words into a ProgramOptions value, checking each option as it is met and
 * the combinations once all are read, and writes the help text from the same screen list. Every
 * problem becomes a std::invalid_argument whose text is meant for the user.
 */
#include "program_options.h"

#include <algorithm>
#include <stdexcept>

namespace tz {

const std::vector<std::string>& snapshotScreens() {
  // A function-local static, built once on first call and shared by the parser and the usage text.
  static const std::vector<std::string> screens = {"onboarding", "chat",     "scan",      "song",
                                                   "history",    "settings", "appearance"};
  return screens;
}

namespace {

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  // Separators go only between names: {"chat", "scan"} gives "chat, scan", and an empty list gives
  // "".
  for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace

ProgramOptions parseProgramOptions(const std::vector<std::string>& arguments) {
  ProgramOptions options;
  // Only a first word of "catalogue" selects this mode; every later word, --help included, is
  // handed on unchecked.
  if (!arguments.empty() && arguments[0] == "catalogue") {
    options.mode = ProgramOptions::Mode::catalogue;
    options.catalogueArguments.assign(arguments.begin() + 1, arguments.end());
    return options;
  }
  bool screenGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Moves i onto the value so the loop skips it; a flag given as the last word throws.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= arguments.size()) throw std::invalid_argument(argument + " needs a value");
      return arguments[++i];
    };
    if (argument == "--help" || argument == "-h") {
      options.mode = ProgramOptions::Mode::help;
      // Returns at once, so later words are not checked, but an earlier bad word has already
      // thrown.
      return options;
    } else if (argument == "--snapshot") {
      options.mode = ProgramOptions::Mode::snapshot;
      options.snapshotFile = value();
    } else if (argument == "--screen") {
      options.screen = value();
      screenGiven = true;
      const auto& screens = snapshotScreens();
      // A repeated --screen is checked each time, and the last one wins.
      if (std::find(screens.begin(), screens.end(), options.screen) == screens.end()) {
        throw std::invalid_argument("unknown screen \"" + options.screen +
                                    "\"; one of: " + joined(screens));
      }
    } else if (argument == "--appearance") {
      options.appearance = value();
      if (*options.appearance != "light" && *options.appearance != "dark") {
        throw std::invalid_argument("--appearance is light or dark");
      }
    } else {
      throw std::invalid_argument("unknown argument \"" + argument + "\"; see tezmo --help");
    }
  }
  // Checked after the loop so order does not matter: "--screen song --snapshot f.png" is accepted.
  if (options.mode != ProgramOptions::Mode::snapshot && (screenGiven || options.appearance)) {
    throw std::invalid_argument("--screen and --appearance go with --snapshot FILE");
  }
  // Catches an explicitly empty value, as in --snapshot "".
  if (options.mode == ProgramOptions::Mode::snapshot && options.snapshotFile.empty()) {
    throw std::invalid_argument("--snapshot needs a file name");
  }
  return options;
}

std::string programUsage() {
  return "Usage:\n"
         "  tezmo                 open Tezmo in a window (390 x 844, resizable)\n"
         "  tezmo --snapshot FILE [--screen NAME] [--appearance light|dark]\n"
         "                        draw one screen as a new user sees it into a PNG file,\n"
         "                        without a display; screens: " +
         joined(snapshotScreens()) +
         " (default chat)\n"
         "  tezmo catalogue add FILE... | list | remove ID...\n"
         "                        manage the song catalogue\n"
         "  tezmo --help          show this text\n"
         "\n"
         "The model key: TEZMO_GEMINI_API_KEY, or \"gemini_api_key\" in the config file "
         "(README.md).\n"
         "Data: $TEZMO_DATA_ROOT, else $XDG_DATA_HOME/tezmo.\n";
}

}  // namespace tz
