#pragma once

#include "app/model/store_app.h"
#include "uikit/application.h"

namespace tz {

// Opens the store app: its scheme when the application can open it, else its
// install link when there is one that can be opened; otherwise nothing.
// Reports nothing.
void openStoreApp(UIApplication& application, const StoreApp& app);

}  // namespace tz
