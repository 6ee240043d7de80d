/*
 * Builds the text shown after the settings were reset, which ends with the kept-aside path, and
 * presents it as a one-button alert over the top controller.
 */
#include "shell/app/settings_reset_notice.h"

#include "app/resources/generated_strings.h"
#include "utils/uikit/alerts.h"
#include "utils/uikit/application_helpers.h"

namespace tz {

namespace Strings = GeneratedStrings::Project;

std::string settingsResetMessage(const std::filesystem::path& keptAside) {
  // Two lines: the reset message, then the kept phrase, a space, the path and a full stop.
  return Strings::settingsResetMessage() + "\n" + Strings::settingsResetKept() + " " +
         keptAside.string() + ".";
}

void showSettingsReset(const std::filesystem::path& keptAside) {
  presentOnTop(singleActionAlert(Strings::settingsResetTitle(), settingsResetMessage(keptAside),
                                 GeneratedStrings::General::ok(), true),
               true);
}

}  // namespace tz
