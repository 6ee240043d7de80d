/*
 * Binds the fresh-start switch to a bool storage over the given defaults, moving the pointer since
 * only one storage needs it.
 */
#include "app/settings/dev_settings.h"

#include "utils/core/published_storage.h"

namespace tz {

DevSettings::DevSettings(std::shared_ptr<UserDefaults> defaults)
    : freshStart(publishedWithStorage(
          false, kFreshStartKey, StandardUserDefaultsStorage<bool>{std::move(defaults)}, this)) {}

}  // namespace tz
