#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

// One name=value pair of a URL's query; the value may be absent ("?flag").
struct URLQueryItem {
  std::string name;
  std::optional<std::string> value;

  friend bool operator==(const URLQueryItem&, const URLQueryItem&) = default;
};

// A URL held in parts: scheme://user@host:port/path?query#fragment. Path,
// query and fragment are kept percent-encoded; the accessors without
// "percentEncoded" in their name give decoded text.
class URL {
 public:
  // Parses an absolute URL ("https://host/p?q#f", "mailto:a@b", "file:///tmp/x")
  // or a relative reference ("a/b?q"). Gives nullopt for an empty text, spaces
  // or control characters, a bad percent escape, a malformed scheme or port,
  // or a character that may not appear in a URL.
  static std::optional<URL> parse(std::string_view text);

  // A file URL of a local path; a relative path is made absolute against the
  // current directory. `isDirectory` adds a trailing slash.
  static URL fileURLWithPath(std::string_view path, bool isDirectory = false);

  const std::string& scheme() const { return scheme_; }  // lower case; empty when relative
  bool isFileURL() const { return scheme_ == "file"; }
  const std::string& host() const { return host_; }  // empty when none
  std::optional<int> port() const { return port_; }
  const std::string& user() const { return user_; }

  // The decoded path; a trailing slash is dropped except for "/" itself.
  std::string path() const;
  const std::string& percentEncodedPath() const { return path_; }
  bool hasDirectoryPath() const { return !path_.empty() && path_.back() == '/'; }

  // "/" first for an absolute path, then each decoded component:
  // "/a/b/" gives {"/", "a", "b"}.
  std::vector<std::string> pathComponents() const;
  // The last component, "/" for the root, empty for an empty path.
  std::string lastPathComponent() const;
  // The extension of the last component without the dot ("" when none).
  std::string pathExtension() const;

  // The URL with `component` (plain text, encoded here) appended after one
  // slash; `isDirectory` adds a trailing slash.
  URL appendingPathComponent(std::string_view component, bool isDirectory = false) const;
  // The URL without its last path component; keeps a trailing slash.
  URL deletingLastPathComponent() const;

  const std::optional<std::string>& percentEncodedQuery() const { return query_; }
  std::optional<std::string> query() const;
  const std::optional<std::string>& percentEncodedFragment() const { return fragment_; }
  std::optional<std::string> fragment() const;

  // The query's items, decoded, in order; empty when there is no query.
  std::vector<URLQueryItem> queryItems() const;
  // The value of the first item named `name`; nullopt when there is none or
  // it has no value.
  std::optional<std::string> queryItemValue(std::string_view name) const;
  // The URL with its query replaced by `items` (an empty list removes it).
  URL settingQueryItems(const std::vector<URLQueryItem>& items) const;
  // The URL with `items` appended after its existing query items.
  URL appendingQueryItems(const std::vector<URLQueryItem>& items) const;

  // The whole URL as text.
  std::string absoluteString() const;

  friend bool operator==(const URL& a, const URL& b) {
    return a.absoluteString() == b.absoluteString();
  }
  friend bool operator<(const URL& a, const URL& b) {
    return a.absoluteString() < b.absoluteString();
  }

 private:
  URL() = default;
  // Reads "user@host:port" into the URL; false when it is malformed.
  bool readAuthority(std::string_view authority);

  std::string scheme_;
  bool hasAuthority_ = false;
  std::string user_;
  std::string host_;
  std::optional<int> port_;
  std::string path_;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

// Percent-encodes every byte except ASCII letters, digits, "-._~" and the
// characters in `allowed`.
std::string percentEncode(std::string_view text, std::string_view allowed = "");
// Decodes %XX escapes; a malformed escape gives nullopt.
std::optional<std::string> percentDecode(std::string_view text);

}  // namespace tz
