#pragma once

namespace tz {

// The error domain of the renderers and the window host. Codes: 1 nothing
// drawable (bad scale or size), 2 encoding failed, 3 screen not readable,
// 4 no window.
inline constexpr const char* kRenderErrorDomain = "tz.render";

}  // namespace tz
