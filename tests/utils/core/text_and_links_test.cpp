/*
 * Tests core text and link helpers: turning optionals into values or thrown errors, counting
 * user-perceived characters, slicing strings and building paths, writing debug descriptions of
 * optionals, JSON and requests, and building store and profile links. Each test is either
 * table-driven or a short run of expectations. No test depends on state left by another.
 */
#include <gtest/gtest.h>

#include <limits>

#include "utils/core/characters.h"
#include "utils/core/diagnostics.h"
#include "utils/core/links.h"
#include "utils/core/optional_helpers.h"
#include "utils/core/string_paths.h"

namespace tz {
namespace {

TEST(OptionalHelpers, UnwrapGivesValueOrThrows) {
  EXPECT_EQ(unwrap(std::optional<int>(4)), 4);
  // A try/catch block is used here instead of EXPECT_THROW, so the caught error can be compared
  // with the unexpectedNil case and its domain string checked.
  try {
    unwrap(std::optional<int>());
    FAIL() << "no error thrown";
  } catch (const OptionalTypeError& error) {
    EXPECT_EQ(error, OptionalTypeError::unexpectedNil());
    EXPECT_EQ(error.domain(), "OptionalTypeError");
  }
  // When the caller supplies an error, unwrap returns the value if one is present and throws that
  // error's type if the optional is empty.
  EXPECT_EQ(unwrap(std::optional<std::string>("x"), std::runtime_error("given")), "x");
  EXPECT_THROW(unwrap(std::optional<std::string>(), std::runtime_error("given")),
               std::runtime_error);
}

// The DeathTest suffix makes gtest run this suite before the others. EXPECT_DEATH matches the
// regex against the child process's stderr, so the message must hold the given text followed by
// the helper's file.
TEST(OptionalHelpersDeathTest, UnwrapOrFatalStopsWithMessage) {
  EXPECT_EQ(unwrapOrFatal(std::optional<int>(2), "unexpected nil"), 2);
  EXPECT_DEATH(unwrapOrFatal(std::optional<int>(), "unexpected nil"),
               "Fatal error: unexpected nil: file .*optional_helpers");
}

TEST(OptionalHelpers, IfPresentRunsOnlyWithValueAndPassesErrors) {
  int seen = 0;
  // The optional is empty, so the closure is not called and seen keeps its 0.
  ifPresent(std::optional<int>(), [&](int v) { seen = v; });
  EXPECT_EQ(seen, 0);
  ifPresent(std::optional<int>(7), [&](int v) { seen = v; });
  EXPECT_EQ(seen, 7);
  // An exception thrown inside the closure passes out of ifPresent instead of being swallowed.
  EXPECT_THROW(ifPresent(std::optional<int>(1), [](int) { throw std::runtime_error("x"); }),
               std::runtime_error);
}

// Counts follow grapheme clusters, not bytes or code points. A precomposed accented letter and a
// decomposed one both count as one, each pair of regional indicators makes one flag, a modifier
// sequence or a ZWJ sequence is one character, and CR LF counts as one.
TEST(Characters, UserPerceivedCharacters) {
  struct Case {
    const char* text;
    std::size_t count;
  };
  const Case cases[] = {
      {"", 0},
      {"abcde", 5},
      {"caf\u00e9", 4},
      {"cafe\u0301", 4},                                  // e with a combining acute accent
      {"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", 2},    // two flags
      {"\U0001F44D\U0001F3FD!", 2},                       // thumbs up with a skin tone
      {"\U0001F468\u200D\U0001F469\u200D\U0001F467", 1},  // family joined by ZWJ
      {"a\r\nb", 3},
      {"\xff\xfe", 2},  // invalid bytes count one each
  };
  // Streaming c.text names the failing case in the output.
  for (const auto& c : cases) EXPECT_EQ(characterCount(c.text), c.count) << c.text;
}

// Positions are inclusive and clamped to the string. A negative start becomes 0 and an end past
// the last index becomes the last index. A start after the end or past the string gives an empty
// result, and so does an end below 0. For example, -5..2 clamps to 0..2 and gives "abc".
TEST(StringPaths, SubstringByInclusivePositions) {
  struct Case {
    long long from, to;
    const char* expected;
  };
  const Case cases[] = {
      {-5, 2, "abc"}, {3, 99, "de"},
      {3, 1, ""},     {7, 9, ""},
      {0, 0, "a"},    {4, 4, "e"},
      {-3, -1, ""},   {0, std::numeric_limits<long long>::max(), "abcde"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(substring("abcde", c.from, c.to), c.expected) << c.from << ".." << c.to;
  }
  // Positions count characters, so 1..3 on a string with combining accents covers the accented a,
  // the f and the accented e.
  EXPECT_EQ(substring("ca\u0301fe\u0301", 1, 3), "a\u0301fe\u0301");
}

// Provides preferredFilenameExtension for the appendingPathExtension and replacingPathExtension
// overloads that take a type. An empty optional models a type that has no extension.
struct FakeType {
  std::optional<std::string> extension;
  std::optional<std::string> preferredFilenameExtension() const { return extension; }
};

// Appending collapses repeated and trailing separators, so "/tmp//" plus "/x/" gives "/tmp/x". An
// empty base or empty component leaves just the other side. A type with no extension leaves the
// path unchanged on append, but replacing still strips the old extension. A dot in a parent folder
// or a leading dot is not taken as an extension, and a trailing slash is dropped before the new
// extension is added.
TEST(StringPaths, ComponentsAndExtensions) {
  struct Case {
    std::string actual;
    const char* expected;
  };
  const FakeType png{"png"};
  const FakeType none{std::nullopt};
  const Case cases[] = {
      {appendingPathComponent("/tmp", "scratch.tiff"), "/tmp/scratch.tiff"},
      {appendingPathComponent("/tmp/", "scratch"), "/tmp/scratch"},
      {appendingPathComponent("/tmp//", "/x/"), "/tmp/x"},
      {appendingPathComponent("/", "x"), "/x"},
      {appendingPathComponent("", "x"), "x"},
      {appendingPathComponent("dir", ""), "dir"},
      {appendingPathExtension("photo.jpg", "png"), "photo.jpg.png"},
      {appendingPathExtension("photo", ""), "photo."},
      {appendingPathExtension("photo", png), "photo.png"},
      {appendingPathExtension("folder/", png), "folder.png"},
      {appendingPathExtension("photo", none), "photo"},
      {replacingPathExtension("a/photo.jpeg", png), "a/photo.png"},
      {replacingPathExtension("a.b/photo", png), "a.b/photo.png"},
      {replacingPathExtension(".hidden", png), ".hidden.png"},
      {replacingPathExtension("photo.jpeg", none), "photo"},
      {pathExtension("/a/b.tar.gz"), "gz"},
      {pathExtension("/a.b/c"), ""},
      {deletingPathExtension("/a/b.tar.gz"), "/a/b.tar"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

// A present value prints as its plain description with no quotes or wrapper. An empty optional
// prints nil.
TEST(Diagnostics, OptionalValues) {
  EXPECT_EQ(optionalDescription(std::optional<std::string>("plain")), "plain");
  EXPECT_EQ(optionalDescription(std::optional<int>(42)), "42");
  EXPECT_EQ(optionalDescription(std::optional<bool>(true)), "true");
  EXPECT_EQ(optionalDescription(std::optional<int>()), "nil");
}

// Only a top-level object or array counts as valid. Valid input is pretty-printed after a leading
// newline, with two-space indents and keys kept in written order ("b" before "a"). Scalars,
// truncated text, empty input and invalid UTF-8 inside a string all give the same fixed message.
TEST(Diagnostics, JsonIsPrettyPrintedOrNamedInvalid) {
  EXPECT_EQ(jsonDescription(R"({"b":1,"a":[true,null]})"),
            "\n{\n  \"b\": 1,\n  \"a\": [\n    true,\n    null\n  ]\n}");
  EXPECT_EQ(jsonDescription("{}"), "\n{}");
  EXPECT_EQ(jsonDescription(Data{'[', ']'}), "\n[]");
  for (const char* invalid : {"42", "\"text\"", "{", "", "nul", "{\"a\":\"\xff\"}"}) {
    EXPECT_EQ(jsonDescription(invalid), "Invalid JSON data") << invalid;
  }
}

// Each missing part prints nil. Headers print in the map's key order, with keys and values quoted
// and inner quotes escaped. An empty map prints [:].
TEST(Diagnostics, RequestParts) {
  EXPECT_EQ(requestDescription(std::nullopt, std::nullopt, std::nullopt),
            "nil | nil | Headers: nil");
  EXPECT_EQ(requestDescription("https://example.com/a", "POST",
                               std::map<std::string, std::string>{{"Accept", "application/json"},
                                                                  {"X-Quote", "say \"hi\""}}),
            "https://example.com/a | POST | Headers: [\"Accept\": \"application/json\", "
            "\"X-Quote\": \"say \\\"hi\\\"\"]");
  EXPECT_EQ(requestDescription("u", "GET", std::map<std::string, std::string>{}),
            "u | GET | Headers: [:]");
}

// Store links are built from the numeric id. A campaign link carries the provider token, the
// campaign token and a fixed media-type item, in that order.
TEST(Links, AppStoreAndInstagram) {
  EXPECT_EQ(appStorePage("123")->absoluteString(), "https://apps.apple.com/app/id123");
  EXPECT_EQ(appStoreReview("123")->absoluteString(),
            "https://apps.apple.com/app/id123?action=write-review");
  const auto campaign = appStore("123", "p", "c");
  ASSERT_TRUE(campaign);
  EXPECT_EQ(campaign->query(), "pt=p&ct=c&mt=8");
  const auto items = campaign->queryItems();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].name, "pt");
  EXPECT_EQ(items[1].name, "ct");
  EXPECT_EQ(items[2].value, "8");
  // Token text is encoded, never read as more query items.
  const auto tricky = appStore("1", "a&b=c", "x y");
  ASSERT_TRUE(tricky);
  EXPECT_EQ(tricky->queryItems().size(), 3u);
  EXPECT_EQ(tricky->queryItemValue("pt"), "a&b=c");
  EXPECT_EQ(tricky->queryItemValue("ct"), "x y");
  // An id containing a space gives nullopt instead of a link, and so does a web username
  // containing a space below.
  EXPECT_EQ(appStorePage("bad id"), std::nullopt);

  EXPECT_EQ(instagramApp("tezmo")->absoluteString(), "instagram://user?username=tezmo");
  EXPECT_EQ(instagramWeb("tezmo")->absoluteString(), "https://www.instagram.com/tezmo");
  EXPECT_EQ(instagramWeb("two words"), std::nullopt);
}

}  // namespace
}  // namespace tz
