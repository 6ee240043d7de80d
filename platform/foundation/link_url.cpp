/*
 * Turns a link as written into a URL in the way browsers read it. urlFromLink cleans the text,
 * takes the scheme through linkScheme, and for web schemes turns backslashes into slashes. split
 * then cuts the rest into authority, path, query and fragment. authorityOf checks the port and the
 * host, and encodePart percent-encodes each part against its own list of characters kept as
 * written. The assembled text goes to URL::parse, and any part that cannot be read yields nullopt.
 */
#include "foundation/link_url.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "foundation/data.h"
#include "foundation/punycode.h"

namespace tz {
namespace {

// What each part keeps as written besides ASCII letters, digits, "-._~" and
// escapes; everything else is percent-encoded.
constexpr std::string_view kUserKept = "!$&'()*+,;=:";
constexpr std::string_view kPathKept = "/!$&'()*+,;=:@";
constexpr std::string_view kQueryKept = "/?!$&'()*+,;=:@";
// Browsers encode the apostrophe in the query of web addresses.
constexpr std::string_view kWebQueryKept = "/?!$&()*+,;=:@";
constexpr std::string_view kFragmentKept = "/?!$&'()*+,;=:@";
constexpr std::string_view kOpaqueHostKept = "!$&'()*+,;=";
// Characters a host name may not hold once decoded.
constexpr std::string_view kForbiddenInHost = "#%/:<>?@[\\]^|";

// These schemes count as web addresses: their backslashes become slashes, any run of leading
// slashes introduces the authority, and their host is decoded and converted to ASCII.
constexpr std::array<std::string_view, 6> kWebSchemes = {"http", "https", "ftp",
                                                         "ws",   "wss",   "file"};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isUnreserved(char c) {
  return isLetter(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// An escape needs two hex digits after the percent, so "%zz" is not one, and its percent is
// encoded as %25.
bool isEscapeAt(std::string_view text, std::size_t at) {
  return text[at] == '%' && at + 2 < text.size() && hexDigitValue(text[at + 1]) >= 0 &&
         hexDigitValue(text[at + 2]) >= 0;
}

std::string encodePart(std::string_view text, std::string_view kept) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The byte is taken unsigned so a UTF-8 byte such as 0xC3 becomes %C3: the high nibble gives C
    // and the low nibble gives 3.
    const auto c = static_cast<unsigned char>(text[i]);
    if (isEscapeAt(text, i)) {
      out.append(text.substr(i, 3));
      i += 2;
    } else if (isUnreserved(text[i]) || kept.find(text[i]) != std::string_view::npos) {
      out += text[i];
    } else {
      out += '%';
      out += kDigits[c >> 4];
      out += kDigits[c & 15];
    }
  }
  return out;
}

// The link without the spaces and controls around it and the tabs and line
// breaks inside it.
std::string cleaned(std::string_view link) {
  // Only bytes up to 0x20 are trimmed; as unsigned values, UTF-8 bytes of non-ASCII letters lie
  // above 0x7F, so they are kept at the ends.
  const auto outside = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!link.empty() && outside(link.front())) link.remove_prefix(1);
  while (!link.empty() && outside(link.back())) link.remove_suffix(1);
  std::string out(link);
  std::erase_if(out, [](char c) { return c == '\t' || c == '\n' || c == '\r'; });
  return out;
}

bool isValidScheme(std::string_view scheme) {
  if (scheme.empty() || !isLetter(scheme[0])) return false;
  return std::all_of(scheme.begin(), scheme.end(), [](char c) {
    return isLetter(c) || isDigit(c) || c == '+' || c == '-' || c == '.';
  });
}

std::string lowercased(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// "[...]" as an IPv6 address in lower case; nullopt when it is not one.
std::optional<std::string> ipv6Host(std::string_view host) {
  // Only hex digits, colons and dots may stand between the brackets; "[::FFFF]" becomes
  // "[::ffff]".
  const bool ipv6 = host.size() > 2 && host.ends_with(']') &&
                    std::all_of(host.begin() + 1, host.end() - 1, [](char c) {
                      return hexDigitValue(c) >= 0 || c == ':' || c == '.';
                    });
  if (!ipv6) return std::nullopt;
  return lowercased(host);
}

// A web address's host in its ASCII form; nullopt when it cannot be one.
std::optional<std::string> webHost(std::string_view host) {
  // Escapes are decoded before the ASCII conversion, so "ex%61mple.org" is read as "example.org",
  // and a host that decodes to a space or a slash is refused.
  const auto decoded = percentDecode(host);
  if (!decoded) return std::nullopt;
  auto ascii = hostToASCII(*decoded);
  if (!ascii) return std::nullopt;
  const bool forbidden = std::any_of(ascii->begin(), ascii->end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c <= 0x20 || c == 0x7F || kForbiddenInHost.find(ch) != std::string_view::npos;
  });
  if (forbidden) return std::nullopt;
  return ascii;
}

bool isPort(std::string_view port) {
  // The five-digit cap keeps from_chars within int; "99999" parses but exceeds 65535. An empty
  // port passes with value 0, so "h:" keeps the host and drops the colon.
  if (port.size() > 5 || !std::all_of(port.begin(), port.end(), isDigit)) return false;
  int value = 0;
  std::from_chars(port.data(), port.data() + port.size(), value);
  return value <= 65535;
}

// "user@host:port" made valid: nullopt when the host or port cannot be read,
// or a web address has no host.
std::optional<std::string> authorityOf(std::string_view authority, bool web, bool needsHost) {
  std::string out;
  // The last @ ends the user part, so in "a@b@host" the first @ is encoded, giving "a%40b@host".
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    out = encodePart(authority.substr(0, at), kUserKept) + "@";
    authority.remove_prefix(at + 1);
  }
  const auto close = authority.rfind(']');
  const auto colon = authority.rfind(':');
  std::string_view host = authority;
  std::string_view port;
  // A colon counts as the port separator only after any closing bracket, so "[::1]" keeps its
  // colons while "[::1]:80" splits at the last one.
  if (colon != std::string_view::npos && (close == std::string_view::npos || colon > close)) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (!isPort(port) || (needsHost && host.empty())) return std::nullopt;
  const auto validHost = host.starts_with('[') ? ipv6Host(host)
                         : web                 ? webHost(host)
                                               : encodePart(host, kOpaqueHostKept);
  if (!validHost) return std::nullopt;
  out += *validHost;
  if (!port.empty()) out += ":" + std::string(port);
  return out;
}

// The parts after the scheme: authority (when written), path, query and
// fragment, each as written.
struct LinkParts {
  std::optional<std::string_view> authority;
  std::string_view path;
  std::optional<std::string_view> query;
  std::optional<std::string_view> fragment;
};

LinkParts split(std::string_view rest, bool web, bool file) {
  LinkParts parts;
  // The fragment is cut off before the query, so a "?" inside the fragment stays in it.
  if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
    parts.fragment = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
  }
  if (const auto question = rest.find('?'); question != std::string_view::npos) {
    parts.query = rest.substr(question + 1);
    rest = rest.substr(0, question);
  }
  if (web && !file) {
    while (rest.starts_with('/')) rest.remove_prefix(1);
  } else if (rest.starts_with("//")) {
    rest.remove_prefix(2);
  } else {
    parts.path = rest;
    return parts;
  }
  const auto slash = rest.find('/');
  parts.authority = rest.substr(0, slash);
  // With no slash after the host the path is empty, and urlFromLink then writes "/" for web
  // addresses.
  parts.path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  return parts;
}

}  // namespace

std::string linkScheme(std::string_view link) {
  const std::string text = cleaned(link);
  // The scheme ends at the first colon: "mailto:a@b" gives "mailto", while "1x:y" gives empty text
  // because a scheme must start with a letter.
  const auto colon = text.find(':');
  if (colon == std::string::npos || !isValidScheme(std::string_view(text).substr(0, colon))) {
    return "";
  }
  return lowercased(std::string_view(text).substr(0, colon));
}

std::optional<URL> urlFromLink(std::string_view link) {
  std::string text = cleaned(link);
  const std::string scheme = linkScheme(text);
  if (scheme.empty()) return std::nullopt;
  // The text is already cleaned, so the scheme's length indexes it directly; linkScheme's second
  // cleaning changes nothing.
  std::string rest = text.substr(scheme.size() + 1);
  const bool web = std::find(kWebSchemes.begin(), kWebSchemes.end(), scheme) != kWebSchemes.end();
  if (web) {
    // Backslashes are replaced only before the query or fragment; when neither is there,
    // find_first_of gives npos, which min turns into the whole length.
    const auto end = std::min(rest.find_first_of("?#"), rest.size());
    std::replace(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(end), '\\', '/');
  }
  const LinkParts parts = split(rest, web, scheme == "file");
  std::string out = scheme + ":";
  if (parts.authority) {
    // Only web schemes other than file have an empty host refused at this step.
    const auto authority = authorityOf(*parts.authority, web, web && scheme != "file");
    if (!authority) return std::nullopt;
    out += "//" + *authority;
  }
  out += encodePart(parts.path, kPathKept);
  if (web && parts.authority && parts.path.empty()) out += '/';
  // Web queries use the list without the apostrophe, so "?q='x'" becomes "?q=%27x%27".
  if (parts.query) out += "?" + encodePart(*parts.query, web ? kWebQueryKept : kQueryKept);
  if (parts.fragment) out += "#" + encodePart(*parts.fragment, kFragmentKept);
  return URL::parse(out);
}

}  // namespace tz
