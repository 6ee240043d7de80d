#pragma once

namespace tz {

// True when the process runs as a design-time preview: the environment holds
// "XCODE_RUNNING_FOR_PREVIEWS" with the value "1" exactly. Read on every call.
bool isRunningForPreviews();

}  // namespace tz
