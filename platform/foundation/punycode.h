#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tz {

// The Punycode form of a label's code points (RFC 3492), without the "xn--"
// prefix: "bücher" gives "bcher-kva". nullopt when the encoding overflows.
std::optional<std::string> punycodeEncode(std::u32string_view label);

// A host name in its ASCII form, as browsers send it: letters in lower case
// (Latin, Greek and Cyrillic ones; other scripts' capitals are kept), the
// ideographic full stops read as dots, and each label holding letters
// outside ASCII as "xn--" and its Punycode ("Bücher.example" gives
// "xn--bcher-kva.example"). nullopt for text that is not UTF-8.
std::optional<std::string> hostToASCII(std::string_view host);

}  // namespace tz
