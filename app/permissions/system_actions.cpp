#include "app/permissions/system_actions.h"

#include "uikit/application.h"

namespace tz {

void openAppSettings(UIApplication& application) {
  auto url = URL::parse(UIApplicationOpenSettingsURLString);
  if (!url) return;
  if (application.canOpenURL(*url)) application.open(*url, {}, {});
}

}  // namespace tz
