/*
 * Opens a store app through the application, asking it which of the app's links it can open.
 */
#include "app/model/store_app_opening.h"

namespace tz {

void openStoreApp(UIApplication& application, const StoreApp& app) {
  auto link = storeAppLinkToOpen(
      app, [&application](const URL& url) { return application.canOpenURL(url); });
  if (link) application.open(*link);
}

}  // namespace tz
