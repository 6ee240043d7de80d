/*
 * Checks three helpers. punycodeEncode and hostToASCII are tried against fixed labels and host
 * names. urlFromLink turns loosely written links into URLs, whose absoluteString must then parse
 * back to an equal URL. linkScheme reads a lower-cased scheme or gives empty text. Hosts with
 * invalid UTF-8, and links no URL can be made of, give nullopt rather than throwing.
 */
#include "foundation/link_url.h"

#include <gtest/gtest.h>

#include "foundation/punycode.h"

namespace tz {
namespace {

// Samples of the Punycode standard and of real host names.
TEST(PunycodeTest, EncodesLabelsAndHostsAsBrowsersSendThem) {
  const struct {
    std::u32string label;
    const char* encoded;
  } labels[] = {
      {U"bücher", "bcher-kva"},
      {U"münchen", "mnchen-3ya"},
      {U"ü", "tda"},
      {U"日本", "wgv71a"},
      {U"他们为什么不说中文", "ihqwcrb4cv8a8dqg056pqjye"},
      {U"3年B組金八先生", "3B-ww4c5e180e575a65lsy2b"},
  };
  // The encoded text is printed on failure because the u32string label does not stream readably.
  for (const auto& c : labels) {
    EXPECT_EQ(punycodeEncode(c.label), c.encoded) << c.encoded;
  }

  // Upper-case ASCII is lowered, and the ideographic full stop 。 splits labels the same way a dot
  // does.
  const struct {
    const char* host;
    std::optional<std::string> ascii;
  } hosts[] = {
      {"Example.ORG", "example.org"},
      {"bücher.example", "xn--bcher-kva.example"},
      {"例え。テスト", "xn--r8jz45g.xn--zckzah"},
      {"MÜNCHEN.de", "xn--mnchen-3ya.de"},
      {"ПРИМЕР.РФ", "xn--e1afmkfd.xn--p1ai"},
      {"ŁÓDŹ.Ελλάδα.ΣΑΣ", "xn--d-uga0v4h.xn--hxakic4aa.xn--mxa9ab"},
      {"\xC3.example", std::nullopt},          // cut UTF-8
      {"\xED\xA0\x80.example", std::nullopt},  // a surrogate
  };
  for (const auto& c : hosts) {
    EXPECT_EQ(hostToASCII(c.host), c.ascii) << c.host;
  }
}

// Links as answers write them, and the URL each one opens.
TEST(LinkURLTest, MakesAValidURLOfALinkAsWritten) {
  // Each part of a link is escaped by its own rules. A ' stays literal in the path but becomes %27
  // in the query. A lone % becomes %25, while an existing %C3%BC is kept. A second # inside the
  // fragment becomes %23, and backslashes turn into slashes before the query.
  const struct {
    const char* link;
    const char* url;
  } cases[] = {
      {"https://example.org/a b/c d", "https://example.org/a%20b/c%20d"},
      {"https://example.org/it's\"quoted\"", "https://example.org/it's%22quoted%22"},
      {"https://example.org/ü/日本", "https://example.org/%C3%BC/%E6%97%A5%E6%9C%AC"},
      {"https://de.wikipedia.org/wiki/Zürich", "https://de.wikipedia.org/wiki/Z%C3%BCrich"},
      {"https://bücher.example/x", "https://xn--bcher-kva.example/x"},
      {"https://例え。テスト/パス", "https://xn--r8jz45g.xn--zckzah/%E3%83%91%E3%82%B9"},
      {"https://b%C3%BCcher.example/", "https://xn--bcher-kva.example/"},
      {"HTTPS://Example.ORG", "https://example.org/"},
      {"https://example.org/search?q=it's a \"test\"&x=1#sec 2",
       "https://example.org/search?q=it%27s%20a%20%22test%22&x=1#sec%202"},
      {"  https://example.org/a\n b\t \n", "https://example.org/a%20b"},
      {"https://example.org/100%/%C3%BC", "https://example.org/100%25/%C3%BC"},
      {"https://example.org/a#b#c", "https://example.org/a#b%23c"},
      {"https://example.org/{x}|[y]^`z`<>",
       "https://example.org/%7Bx%7D%7C%5By%5D%5E%60z%60%3C%3E"},
      {"http:\\\\example.org\\a\\b?c\\d", "http://example.org/a/b?c%5Cd"},
      {"http:example.org", "http://example.org/"},
      {"https://user name@example.org:8080", "https://user%20name@example.org:8080/"},
      {"https://[::1]:8080/x", "https://[::1]:8080/x"},
      {"mailto:someone@example.org?subject=Hello World",
       "mailto:someone@example.org?subject=Hello%20World"},
      {"mailto:jürgen@bücher.example", "mailto:j%C3%BCrgen@b%C3%BCcher.example"},
      {"JavaScript:alert(\"hi there\")", "javascript:alert(%22hi%20there%22)"},
      {"tel:+1 555 0100", "tel:+1%20555%200100"},
      {"file:///home/me/a b.txt", "file:///home/me/a%20b.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    // Every case must give a URL, and the second check shows that the produced string is already
    // valid: URL::parse of it equals the same URL.
    const auto url = urlFromLink(c.link);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->absoluteString(), c.url);
    EXPECT_EQ(URL::parse(c.url), url) << "valid as it is";
  }
}

TEST(LinkURLTest, GivesNothingForALinkNoURLCanBeMadeOf) {
  // Each link is refused for one reason: no scheme or host, a space or < in the host, a bad escape
  // in the host, a port out of range or not numeric, cut UTF-8, an unclosed IPv6 bracket, or an
  // empty host after the user part.
  for (const char* link :
       {"", "   ", "/page", "example.org/a", "1http://example.org", "https:", "https://",
        "https:///", "https://exa mple.org/", "https://a<b.org/", "https://ex%zzample.org/",
        "https://example.org:99999/", "https://example.org:8o/", "https://\xC3.org/",
        "https://[::1/", "https://user@/x"}) {
    EXPECT_EQ(urlFromLink(link), std::nullopt) << link;
  }
}

TEST(LinkURLTest, ReadsTheSchemeALinkNames) {
  const struct {
    const char* link;
    const char* scheme;
  } cases[] = {{"JavaScript:void(0)", "javascript"},
               {" tel:+1 555", "tel"},
               {"file:///etc/passwd", "file"},
               {"https://example.org", "https"},
               {"/page", ""},
               {"a b:c", ""},
               {"", ""}};
  for (const auto& c : cases) {
    // Leading spaces are skipped and the scheme is lower-cased; text with no valid scheme before
    // its colon, such as "a b:c", gives empty.
    EXPECT_EQ(linkScheme(c.link), c.scheme) << c.link;
  }
}

}  // namespace
}  // namespace tz
