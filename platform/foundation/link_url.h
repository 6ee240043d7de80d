#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/url.h"

namespace tz {

// The scheme a link as written names, in lower case ("javascript" for
// "JavaScript:void(0)"); empty when it names none.
std::string linkScheme(std::string_view link);

// The URL a link as written stands for, made as a browser makes it: spaces
// around it and line breaks and tabs in it dropped; spaces, quotes, letters
// outside ASCII and every other character a URL may not hold percent-encoded
// (UTF-8), escapes already there kept; the host of a web address in its
// ASCII form (hostToASCII), "/" as the path of one that has none, and a
// backslash read as a slash. nullopt when the link names no scheme, or its
// host or port cannot be read ("https://exa mple.org", "https://h:99999").
std::optional<URL> urlFromLink(std::string_view link);

}  // namespace tz
