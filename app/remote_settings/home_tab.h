#pragma once

#include <optional>
#include <string_view>

#include "foundation/json.h"

namespace tz {

// The tabs of the home screen; the remote settings choose the first one.
enum class HomeTab { chat, art, scan, settings };

// The case name: "chat", "art", "scan" or "settings".
std::string_view rawValue(HomeTab tab);
std::optional<HomeTab> homeTabFromRawValue(std::string_view raw);

// JSON: the raw value; anything else throws tz::Error.
void to_json(Json& json, const HomeTab& tab);
void from_json(const Json& json, HomeTab& tab);

}  // namespace tz
