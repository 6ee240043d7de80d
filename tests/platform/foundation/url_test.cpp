/*
 * Exercises URL parsing, rebuilding and editing. parse splits text into scheme, host, port, path,
 * query and fragment, or refuses the text. absoluteString gives the parsed text back.
 * fileURLWithPath, the path-component methods and the query-item methods build new URL values from
 * old ones, percent-encoding on the way in and decoding on the way out.
 */
#include "foundation/url.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tz {
namespace {

struct ParseCase {
  const char* text;
  const char* scheme;
  const char* host;
  std::optional<int> port;
  const char* path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
};

TEST(URLTest, ParsesTheParts) {
  // The scheme is lowercased, an IPv6 host keeps its brackets, and ports 0 and 65535 are accepted.
  // An absent query or fragment is nullopt, while "?#" gives both as empty strings.
  const ParseCase cases[] = {
      {"https://example.com/a/b?x=1&y=2#top", "https", "example.com", std::nullopt, "/a/b",
       "x=1&y=2", "top"},
      {"HTTP://example.com:8080", "http", "example.com", 8080, "", std::nullopt, std::nullopt},
      {"http://127.0.0.1:0/", "http", "127.0.0.1", 0, "/", std::nullopt, std::nullopt},
      {"http://[::1]:65535/v1", "http", "[::1]", 65535, "/v1", std::nullopt, std::nullopt},
      {"mailto:someone@example.com", "mailto", "", std::nullopt, "someone@example.com",
       std::nullopt, std::nullopt},
      {"instagram://user?username=abc", "instagram", "user", std::nullopt, "", "username=abc",
       std::nullopt},
      {"file:///tmp/a%20b.txt", "file", "", std::nullopt, "/tmp/a b.txt", std::nullopt,
       std::nullopt},
      {"relative/path?q", "", "", std::nullopt, "relative/path", "q", std::nullopt},
      {"https://h/p?#", "https", "h", std::nullopt, "/p", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto url = URL::parse(c.text);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->scheme(), c.scheme);
    EXPECT_EQ(url->host(), c.host);
    EXPECT_EQ(url->port(), c.port);
    EXPECT_EQ(url->path(), c.path);
    EXPECT_EQ(url->query(), c.query);
    EXPECT_EQ(url->fragment(), c.fragment);
  }
}

TEST(URLTest, AbsoluteStringGivesBackTheText) {
  for (const char* text : {"https://example.com/a/b?x=1&y=2#top", "http://user@h:81/",
                           "mailto:a@b.c", "file:///tmp/a%20b", "https://h/%E2%9C%93"}) {
    // The text comes back as written, including the user part and the case of the escapes.
    EXPECT_EQ(URL::parse(text)->absoluteString(), text);
  }
}

TEST(URLTest, RejectsInvalidText) {
  // These are refused: spaces, bad or short escapes, a scheme starting with a digit, a port above
  // 65535 or not numeric, control bytes, quotes, angle brackets, braces, a second '#', raw
  // non-ASCII bytes, an unclosed '[' and a backslash.
  for (const char* bad :
       {"", "http://exa mple.com", "https://h/a b", "https://h/%zz", "https://h/%4", "1http://h",
        "ht tp://h", "http://h:99999/", "http://h:8a/", "https://h/\x01", "https://h/\"q\"",
        "https://h/<a>", "https://h/a#b#c", "https://h/\xC3\xA9", "http://[::1/", "https://h/{x}",
        "https://h/a\\b"}) {
    EXPECT_EQ(URL::parse(bad), std::nullopt) << bad;
  }
}

TEST(URLTest, FileURLsEncodeThePathAndResolveRelativePaths) {
  // The space, 'ü' and '#' are all percent-encoded, so '#' stays part of the file name instead of
  // starting a fragment. path() decodes them back.
  URL url = URL::fileURLWithPath("/tmp/My Files/ü#1.json");
  EXPECT_TRUE(url.isFileURL());
  EXPECT_EQ(url.absoluteString(), "file:///tmp/My%20Files/%C3%BC%231.json");
  EXPECT_EQ(url.path(), "/tmp/My Files/ü#1.json");
  EXPECT_EQ(url.lastPathComponent(), "ü#1.json");
  EXPECT_EQ(url.pathExtension(), "json");
  EXPECT_EQ(URL::parse(url.absoluteString())->path(), url.path());

  EXPECT_EQ(URL::fileURLWithPath("/tmp/dir", true).absoluteString(), "file:///tmp/dir/");
  // A relative path is resolved against the current directory when the URL is made.
  EXPECT_EQ(URL::fileURLWithPath("x.txt").path(),
            (std::filesystem::current_path() / "x.txt").string());
  EXPECT_FALSE(URL::parse("https://h/x")->isFileURL());
}

TEST(URLTest, PathComponentOperations) {
  URL base = URL::fileURLWithPath("/data/chat", true);
  // A directory URL keeps its trailing slash in absoluteString, but path() drops it and
  // pathComponents begins with "/".
  EXPECT_EQ(base.pathComponents(), (std::vector<std::string>{"/", "data", "chat"}));
  EXPECT_EQ(base.path(), "/data/chat");
  EXPECT_TRUE(base.hasDirectoryPath());

  URL file = base.appendingPathComponent("a b.json");
  EXPECT_EQ(file.absoluteString(), "file:///data/chat/a%20b.json");
  EXPECT_EQ(file.lastPathComponent(), "a b.json");
  EXPECT_EQ(file.deletingLastPathComponent().absoluteString(), "file:///data/chat/");
  EXPECT_EQ(file.deletingLastPathComponent().deletingLastPathComponent().path(), "/data");
  // The root has no parent, so deleting its last component gives the root again.
  EXPECT_EQ(URL::fileURLWithPath("/").deletingLastPathComponent().path(), "/");
  EXPECT_EQ(URL::fileURLWithPath("/").lastPathComponent(), "/");
  EXPECT_EQ(URL::fileURLWithPath("/x").appendingPathComponent("d", true).absoluteString(),
            "file:///x/d/");
  EXPECT_EQ(URL::parse("https://h")->appendingPathComponent("v1").absoluteString(), "https://h/v1");
  // The query and fragment stay where they are.
  EXPECT_EQ(URL::parse("https://h/a?q=1#f")->appendingPathComponent("b").absoluteString(),
            "https://h/a/b?q=1#f");
}

TEST(URLTest, QueryItemsAreEncodedAndDecoded) {
  URL url = URL::parse("https://apps.example.com/app/id123")
                ->appendingQueryItems({{"pt", "p&q=1"}, {"ct", "a b+c/é"}, {"mt", "8"}});
  // In values, '&', '=' and '+' are encoded so they cannot split or alter items, and a space
  // becomes %20. '/' is left as is.
  EXPECT_EQ(url.absoluteString(),
            "https://apps.example.com/app/id123?pt=p%26q%3D1&ct=a%20b%2Bc/%C3%A9&mt=8");
  EXPECT_EQ(url.queryItems(),
            (std::vector<URLQueryItem>{{"pt", "p&q=1"}, {"ct", "a b+c/é"}, {"mt", "8"}}));
  EXPECT_EQ(url.queryItemValue("ct"), "a b+c/é");
  EXPECT_EQ(url.queryItemValue("missing"), std::nullopt);

  // An item without a value reads back with a nullopt value, so queryItemValue cannot tell it
  // apart from a missing key.
  URL more = url.appendingQueryItems({{"flag", std::nullopt}});
  EXPECT_EQ(more.queryItems().back(), (URLQueryItem{"flag", std::nullopt}));
  EXPECT_EQ(more.queryItemValue("flag"), std::nullopt);

  URL replaced = url.settingQueryItems({{"action", "write-review"}});
  EXPECT_EQ(replaced.absoluteString(), "https://apps.example.com/app/id123?action=write-review");
  // Setting no items removes the '?' as well. When reading, empty pairs are skipped and "b=" gives
  // an empty value rather than nullopt.
  EXPECT_EQ(replaced.settingQueryItems({}).absoluteString(), "https://apps.example.com/app/id123");
  EXPECT_EQ(URL::parse("https://h/?a=1&&b=")->queryItems(),
            (std::vector<URLQueryItem>{{"a", "1"}, {"b", ""}}));
}

TEST(URLTest, PercentCodingHelpers) {
  // Unreserved characters such as '~' stay. '/' is encoded unless the second argument lists it.
  // Decoding accepts lower-case hex but refuses short or non-hex escapes.
  EXPECT_EQ(percentEncode("a b/c~"), "a%20b%2Fc~");
  EXPECT_EQ(percentEncode("a b/c", "/"), "a%20b/c");
  EXPECT_EQ(percentDecode("a%20b%2fc"), "a b/c");
  EXPECT_EQ(percentDecode("bad%2"), std::nullopt);
  EXPECT_EQ(percentDecode("bad%g0"), std::nullopt);
}

}  // namespace
}  // namespace tz
