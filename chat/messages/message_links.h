#pragma once

#include <string>

namespace tz {

// Whether a link in a message may be opened: http, https and mailto only.
bool isOpenableMessageLink(const std::string& link);
// Opens an openable link through the application's URL opener, or shows
// the oops alert naming it when no program opens it; ignores the rest. True
// when the link was handed on.
bool openMessageLink(const std::string& link);

}  // namespace tz
