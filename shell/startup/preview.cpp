/*
 * Exposes the Environment preview check as a plain free function.
 */
#include "shell/startup/preview.h"

#include "utils/core/environment.h"

namespace tz {

bool isRunningForPreviews() { return Environment::isPreview(); }

}  // namespace tz
