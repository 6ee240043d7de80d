/*
 * Builds the settings alert from the localised title and button labels plus the caller's message,
 * then presents it, animated, over the top controller.
 */
#include "app/pickers/no_access_alert.h"

#include <utility>

#include "app/resources/generated_strings.h"
#include "utils/uikit/alerts.h"
#include "utils/uikit/application_helpers.h"

namespace tz {

void presentNoAccessAlert(std::string message) {
  namespace Strings = GeneratedStrings::General;
  auto alert = settingsAlert(Strings::noAccess(), std::move(message), Strings::settings(),
                             Strings::cancel());
  presentOnTop(alert, true);
}

}  // namespace tz
