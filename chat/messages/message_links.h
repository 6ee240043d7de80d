#pragma once

#include <string>

namespace tz {

// Opens a link of a message through the application's URL opener when it
// is a web or mail link (http, https, mailto), made a valid URL as a browser
// would; any other link, or one no program opens, shows the "Oops..." alert
// saying why.
void openMessageLink(const std::string& link);

}  // namespace tz
