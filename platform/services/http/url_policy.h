#pragma once

#include <string_view>

namespace tz {

// True for an https URL with a host, and for an http URL whose host is this
// machine (127.0.0.1, localhost, ::1). Keys and settings never travel in the
// clear to another machine. URLs with user information are refused.
bool isSecureOrLoopbackURL(std::string_view url);

}  // namespace tz
