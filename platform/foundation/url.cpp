/*
 * Parses and builds URLs, keeping each piece (scheme, user, host, port, path, query, fragment) in
 * its percent-escaped form and decoding only when an accessor reads it. parse checks the whole
 * text, then peels pieces off in a fixed order; the builders copy the URL and percent-encode what
 * they add, and absoluteString joins the stored pieces back together.
 */
#include "foundation/url.h"

#include <algorithm>
#include <filesystem>

#include "foundation/data.h"

namespace tz {
namespace {

// Path text keeps '/' unescaped, so slashes in an appended component act as separators; query item
// text escapes '&', '=' and '+', so they can't split an item or end its name.
constexpr std::string_view kPathAllowed = "/!$&'()*+,;=:@";
constexpr std::string_view kQueryItemAllowed = "!$'()*,;:@/?";

bool isUnreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// Characters allowed anywhere in the text of a URL (escapes checked apart).
bool isURLCharacter(unsigned char c) {
  if (isUnreserved(c)) return true;
  return std::string_view(":/?#[]@!$&'()*+,;=%").find(static_cast<char>(c)) !=
         std::string_view::npos;
}

// Each '%' needs two hex digits after it, so "%4" at the end or "%zz" fails; skipping the two
// digits keeps "%25" from being read again.
bool hasValidEscapes(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (i + 2 >= text.size()) return false;
    if (hexDigitValue(text[i + 1]) < 0 || hexDigitValue(text[i + 2]) < 0) return false;
    i += 2;
  }
  return true;
}

bool isValidScheme(std::string_view scheme) {
  if (scheme.empty()) return false;
  const unsigned char first = static_cast<unsigned char>(scheme[0]);
  if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'))) return false;
  return std::all_of(scheme.begin(), scheme.end(), [](char ch) {
    const unsigned char c = static_cast<unsigned char>(ch);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.';
  });
}

std::string lowercased(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return out;
}

std::string decodedOrRaw(std::string_view text) {
  auto decoded = percentDecode(text);
  return decoded ? *decoded : std::string(text);
}

// An item without a value is written as its name alone, while an empty value gives "name=", so the
// two stay apart when read back.
std::string encodeQueryItems(const std::vector<URLQueryItem>& items) {
  std::string query;
  for (const auto& item : items) {
    if (!query.empty()) query += '&';
    query += percentEncode(item.name, kQueryItemAllowed);
    if (item.value) {
      query += '=';
      query += percentEncode(*item.value, kQueryItemAllowed);
    }
  }
  return query;
}

}  // namespace

// Works byte by byte, so a multi-byte UTF-8 character becomes several escapes; a space gives
// "%20".
std::string percentEncode(std::string_view text, std::string_view allowed) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (isUnreserved(c) || allowed.find(ch) != std::string_view::npos) {
      out += ch;
    } else {
      out += '%';
      out += kDigits[c >> 4];
      out += kDigits[c & 15];
    }
  }
  return out;
}

// Truncated or non-hex escapes give nullopt; the decoded bytes are not checked as UTF-8.
std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexDigitValue(text[i + 1]);
    const int low = hexDigitValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

bool URL::readAuthority(std::string_view authority) {
  // The user part runs to the last '@', so an '@' inside the user text stays with it.
  if (auto at = authority.rfind('@'); at != std::string_view::npos) {
    user_ = std::string(authority.substr(0, at));
    authority = authority.substr(at + 1);
  }
  std::string_view host = authority;
  std::string_view port;
  // A bracketed host keeps its brackets, and anything after ']' must be a port behind ':'.
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return false;
    host = authority.substr(0, close + 1);
    const auto after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return false;
      port = after.substr(1);
    }
  } else if (auto portColon = authority.rfind(':'); portColon != std::string_view::npos) {
    host = authority.substr(0, portColon);
    port = authority.substr(portColon + 1);
  }
  if (host.find_first_of("[]") != std::string_view::npos && !host.starts_with('[')) {
    return false;
  }
  // A trailing ':' leaves an empty port, accepted with no port set; at most five digits keeps stoi
  // from overflowing before the range check.
  if (!port.empty()) {
    if (port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return false;
    }
    const int value = std::stoi(std::string(port));
    if (value > 65535) return false;
    port_ = value;
  }
  host_ = std::string(host);
  return true;
}

std::optional<URL> URL::parse(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (char ch : text) {
    if (!isURLCharacter(static_cast<unsigned char>(ch))) return std::nullopt;
  }
  if (!hasValidEscapes(text)) return std::nullopt;

  URL url;
  std::string_view rest = text;
  // The fragment is split off first because '?' and ':' may appear in it, and the query next, so
  // that a ':' in it is not taken for the end of a scheme.
  if (auto hash = rest.find('#'); hash != std::string_view::npos) {
    url.fragment_ = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
    if (url.fragment_->find('#') != std::string::npos) return std::nullopt;
  }
  if (auto question = rest.find('?'); question != std::string_view::npos) {
    url.query_ = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }
  const auto colon = rest.find(':');
  const auto slash = rest.find('/');
  // A colon ends a scheme only when it comes before the first slash, so "a/b:c" is all path.
  if (colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash)) {
    const auto scheme = rest.substr(0, colon);
    if (!isValidScheme(scheme)) return std::nullopt;
    url.scheme_ = lowercased(scheme);
    rest = rest.substr(colon + 1);
  }
  if (rest.starts_with("//")) {
    url.hasAuthority_ = true;
    rest = rest.substr(2);
    const auto end = rest.find('/');
    std::string_view authority = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    if (!url.readAuthority(authority)) return std::nullopt;
  }
  if (rest.find_first_of("[]") != std::string_view::npos) return std::nullopt;
  if (url.query_ && url.query_->find_first_of("[]") != std::string::npos) return std::nullopt;
  url.path_ = std::string(rest);
  return url;
}

URL URL::fileURLWithPath(std::string_view path, bool isDirectory) {
  std::string absolute(path);
  // A relative path is resolved against the current directory, or against "/" when that can't be
  // read.
  if (absolute.empty() || absolute[0] != '/') {
    std::error_code error;
    std::string base = std::filesystem::current_path(error).string();
    if (error || base.empty() || base.back() != '/') base.push_back('/');
    base.append(absolute);
    absolute = std::move(base);
  }
  URL url;
  url.scheme_ = "file";
  url.hasAuthority_ = true;
  url.path_ = percentEncode(absolute, kPathAllowed);
  if (isDirectory && url.path_.back() != '/') url.path_ += '/';
  return url;
}

std::string URL::path() const {
  std::string decoded = decodedOrRaw(path_);
  // Drops a trailing slash except from the root, so "/a/b/" reads "/a/b" and "/" stays "/".
  if (decoded.size() > 1 && decoded.back() == '/') decoded.pop_back();
  return decoded;
}

std::vector<std::string> URL::pathComponents() const {
  std::vector<std::string> components;
  std::string_view rest = path_;
  // "/a//b%20c/" gives "/", "a" and "b c": empty pieces between or after slashes are skipped.
  if (rest.starts_with('/')) components.emplace_back("/");
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    const auto piece = rest.substr(0, slash);
    if (!piece.empty()) components.push_back(decodedOrRaw(piece));
    if (slash == std::string_view::npos) break;
    rest = rest.substr(slash + 1);
  }
  return components;
}

std::string URL::lastPathComponent() const {
  auto components = pathComponents();
  return components.empty() ? std::string() : components.back();
}

std::string URL::pathExtension() const {
  const std::string last = lastPathComponent();
  const auto dot = last.rfind('.');
  // A leading dot belongs to the name, so ".profile" has no extension; "a.tar.gz" gives "gz".
  if (dot == std::string::npos || dot == 0 || last == "/") return "";
  return last.substr(dot + 1);
}

URL URL::appendingPathComponent(std::string_view component, bool isDirectory) const {
  URL url = *this;
  std::string encoded = percentEncode(component, kPathAllowed);
  while (encoded.starts_with('/')) encoded.erase(0, 1);
  if (url.path_.empty()) {
    if (hasAuthority_) encoded.insert(encoded.begin(), '/');
    url.path_ = std::move(encoded);
  } else {
    if (url.path_.back() != '/') url.path_ += '/';
    url.path_ += encoded;
  }
  if (isDirectory && !url.path_.empty() && url.path_.back() != '/') url.path_ += '/';
  return url;
}

URL URL::deletingLastPathComponent() const {
  URL url = *this;
  std::string path = path_;
  // "/a/b/" gives "/a/", "/" stays as it is, and a path without a slash, such as "a", becomes
  // empty.
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path == "/") return url;
  const auto slash = path.rfind('/');
  url.path_ = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  return url;
}

std::optional<std::string> URL::query() const {
  if (!query_) return std::nullopt;
  return decodedOrRaw(*query_);
}

std::optional<std::string> URL::fragment() const {
  if (!fragment_) return std::nullopt;
  return decodedOrRaw(*fragment_);
}

std::vector<URLQueryItem> URL::queryItems() const {
  std::vector<URLQueryItem> items;
  if (!query_) return items;
  std::string_view rest = *query_;
  // Items are split at '&' with empty pieces skipped, and a name ends at the first '='; "a=1&&b"
  // gives a with "1" and b with no value.
  while (true) {
    const auto amp = rest.find('&');
    const auto piece = rest.substr(0, amp);
    if (!piece.empty()) {
      const auto equals = piece.find('=');
      URLQueryItem item{decodedOrRaw(piece.substr(0, equals)), std::nullopt};
      if (equals != std::string_view::npos) item.value = decodedOrRaw(piece.substr(equals + 1));
      items.push_back(std::move(item));
    }
    if (amp == std::string_view::npos) break;
    rest = rest.substr(amp + 1);
  }
  return items;
}

std::optional<std::string> URL::queryItemValue(std::string_view name) const {
  for (auto& item : queryItems()) {
    // The first item with the name decides, and its value may be nullopt though the item is there.
    if (item.name == name) return item.value;
  }
  return std::nullopt;
}

URL URL::settingQueryItems(const std::vector<URLQueryItem>& items) const {
  URL url = *this;
  // An empty list removes the query instead of leaving a bare "?".
  if (items.empty()) {
    url.query_.reset();
  } else {
    url.query_ = encodeQueryItems(items);
  }
  return url;
}

URL URL::appendingQueryItems(const std::vector<URLQueryItem>& items) const {
  if (items.empty()) return *this;
  URL url = *this;
  const std::string added = encodeQueryItems(items);
  std::string query = query_ ? *query_ : std::string();
  // The existing query is kept as stored; '&' joins only when it is not empty.
  if (!query.empty()) query += '&';
  query += added;
  url.query_ = std::move(query);
  return url;
}

std::string URL::absoluteString() const {
  std::string out;
  if (!scheme_.empty()) {
    out += scheme_;
    out += ':';
  }
  if (hasAuthority_) {
    out += "//";
    if (!user_.empty()) {
      out += user_;
      out += '@';
    }
    out += host_;
    if (port_) {
      out += ':';
      out += std::to_string(*port_);
    }
  }
  out += path_;
  if (query_) {
    out += '?';
    out += *query_;
  }
  if (fragment_) {
    out += '#';
    out += *fragment_;
  }
  return out;
}

}  // namespace tz
