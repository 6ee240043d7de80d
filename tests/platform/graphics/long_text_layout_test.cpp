// Long texts: laid out in pieces, they wrap exactly as one Qt layout of the
// whole text wraps them; an edit lays out only the lines around it; and the
// Qt layouts held stay within a budget however long the text.
#include <gtest/gtest.h>

#include <QTextLayout>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "graphics/attributed_string.h"
#include "graphics/detail/qt_bridge.h"
#include "graphics/detail/text_layout_caches.h"
#include "graphics/text_layout.h"

namespace tz {
namespace {

constexpr double kWidth = 358;

TextAttributes plain() {
  TextAttributes attributes;
  attributes.font = Font::systemFont(17);
  return attributes;
}

TextLayoutOptions wrapped() {
  TextLayoutOptions options;
  options.width = kWidth;
  return options;
}

std::string unbroken(std::size_t bytes, std::uint32_t seed = 12345) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text(bytes, 'A');
  for (char& c : text) {
    seed = seed * 1664525u + 1013904223u;
    c = kAlphabet[(seed >> 24) % 64];
  }
  return text;
}

// Words of varied length, a line break after every `paragraph` words (0: none).
std::string words(std::size_t bytes, int paragraph, const std::string& extra = "") {
  static const char* const kWords[] = {"the",  "model", "answered", "with", "a",  "longer",
                                       "text", "than",  "usual",    "ok",   "it", "is"};
  std::string text;
  std::uint32_t seed = 777;
  for (int i = 1; text.size() < bytes; ++i) {
    seed = seed * 1664525u + 1013904223u;
    text += kWords[(seed >> 24) % 12];
    if (i % 37 == 0) text += extra;
    text += paragraph > 0 && i % paragraph == 0 ? '\n' : ' ';
  }
  text.resize(bytes);
  return text;
}

struct ReferenceLine {
  std::size_t start = 0;
  std::size_t end = 0;
  double y = 0;
  double width = 0;
};

// The lines of one Qt layout over the whole text, with line breaks as line
// separators, in bytes.
std::vector<ReferenceLine> qtLines(const std::string& text) {
  QString units = QString::fromStdString(text);
  for (QChar& unit : units) {
    if (unit == QChar(u'\n')) unit = QChar(0x2028);
  }
  std::vector<std::size_t> byteOf;  // of each unit, plus the end
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) == 0x80) continue;
    byteOf.push_back(i);
    if (c >= 0xF0) byteOf.push_back(i);
  }
  byteOf.push_back(text.size());
  QTextLayout layout(units, detail::toQFont(Font::systemFont(17)));
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  std::vector<ReferenceLine> lines;
  double y = 0;
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(kWidth);
    const auto start = static_cast<std::size_t>(line.textStart());
    const auto end = static_cast<std::size_t>(line.textStart() + line.textLength());
    lines.push_back({byteOf[start], byteOf[end], y, line.naturalTextWidth()});
    y += line.height();
  }
  layout.endLayout();
  return lines;
}

TEST(LongTextLayoutTest, LongParagraphsWrapAsOneQtLayoutOfTheWholeTextWrapsThem) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"one unbroken run", unbroken(30'000)},
      {"one paragraph of words", words(30'000, 0)},
      {"paragraphs of words", words(30'000, 150)},
      {"words with accents and emoji", words(30'000, 0, " caf\xC3\xA9 \xF0\x9F\x98\x80")},
      {"an unbroken run between words", words(9'000, 0) + unbroken(20'000) + words(9'000, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TextLayout layout(AttributedString(c.text, plain()), wrapped());
    const std::vector<ReferenceLine> expected = qtLines(c.text);
    const std::vector<TextLine>& lines = layout.lines();
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_EQ(lines[i].start, expected[i].start);
      ASSERT_EQ(lines[i].end, expected[i].end);
      ASSERT_NEAR(lines[i].frame.minY(), expected[i].y, 0.01);
      // Glyphs are placed from the start of the piece, not of the text: a
      // line's width may round otherwise, by a point at most.
      ASSERT_NEAR(lines[i].frame.width(), expected[i].width, 1.01);
    }
    EXPECT_NEAR(layout.size().height, lines.back().frame.maxY(), 0.01);
  }
}

TEST(LongTextLayoutTest, AnEditLaysOutOnlyTheLinesAroundItAndMatchesAFreshLayout) {
  const std::string texts[] = {words(100'000, 60), words(100'000, 0), unbroken(100'000)};
  const struct {
    const char* name;
    std::size_t at;  // per mille of the text
    std::size_t erased;
    std::string inserted;
  } edits[] = {
      {"a letter typed at the end", 1000, 0, "x"},
      {"a letter typed in the middle", 500, 0, "x"},
      {"a letter typed at the start", 0, 0, "x"},
      {"a letter erased in the middle", 500, 1, ""},
      {"the last letter erased", 1000, 1, ""},
      {"a line break typed in the middle", 500, 0, "\n"},
      {"a word pasted in the middle", 500, 0, " pasted words "},
  };
  for (const std::string& text : texts) {
    const AttributedString before(text, plain());
    const auto old = TextLayout::make(before, wrapped());
    ASSERT_GT(old->lines().size(), 2000u);
    for (const auto& edit : edits) {
      SCOPED_TRACE(edit.name);
      std::string changed = text;
      std::size_t at = text.size() * edit.at / 1000;
      if (edit.erased > 0 && at == text.size()) at -= edit.erased;
      changed.replace(at, edit.erased, edit.inserted);
      const AttributedString after(changed, plain());
      const auto laidBefore = TextLayout::linesLaidOut();
      const auto edited = TextLayout::make(after, wrapped());
      const auto laid = TextLayout::linesLaidOut() - laidBefore;
      EXPECT_LT(laid, 200u) << "of " << edited->lines().size() << " lines";
      const TextLayout fresh(after, wrapped());
      ASSERT_EQ(edited->lines(), fresh.lines());
      EXPECT_EQ(edited->size(), fresh.size());
      // The layout built on the old one answers like a fresh one.
      const std::size_t middle = edited->lines().size() / 2;
      const Point point = edited->lines()[middle].frame.center();
      EXPECT_EQ(edited->offsetAt(point), fresh.offsetAt(point));
      EXPECT_EQ(edited->caretRect(at), fresh.caretRect(at));
    }
  }
}

TEST(LongTextLayoutTest, HugeTextsHoldFewQtLayoutsAndUnwrappedLinesStayWhole) {
  const std::string huge = unbroken(2'000'000) + "\n" + words(2'000'000, 80);
  {
    const TextLayout layout(AttributedString(huge, plain()), wrapped());
    EXPECT_EQ(layout.lines().back().end, huge.size());
    // Hit-testing far down lays out again only what it needs.
    const Rect last = layout.lines().back().frame;
    EXPECT_EQ(layout.offsetAt({0, last.center().y}), layout.lines().back().start);
    EXPECT_LT(TextLayout::heldUnits(), 200'000u);
  }
  // Without wrapping a long line is one line, as wide as Qt makes it.
  const std::string line = words(20'000, 0);
  const TextLayout unwrapped(AttributedString(line, plain()));
  ASSERT_EQ(unwrapped.lines().size(), 1u);
  QTextLayout reference(QString::fromStdString(line), detail::toQFont(Font::systemFont(17)));
  reference.beginLayout();
  QTextLine whole = reference.createLine();
  whole.setLineWidth(1e7);
  reference.endLayout();
  EXPECT_NEAR(unwrapped.size().width, whole.naturalTextWidth(), 1.0);
  const std::size_t middle = line.size() / 2;
  EXPECT_NEAR(unwrapped.caretRect(middle).minX(), whole.cursorToX(static_cast<int>(middle)), 1.0);
}

// A long text measured at many widths, as a growing field is, must not stay
// in memory many times over: the cache weighs a layout by what it holds,
// and lets go of the layouts nothing else holds when asked (at rest).
TEST(LongTextLayoutTest, CachedLayoutsAreWeighedByWhatTheyHoldAndLetGoOnceUnused) {
  const AttributedString text(words(100'000, 14), plain());
  const auto at = [&](int i) {
    TextLayoutOptions options;
    options.width = 200 + 5 * i;
    return TextLayout::make(text, options);
  };
  detail::MadeLayouts& made = detail::MadeLayouts::shared();
  TextLayout::releaseUnused();
  for (int i = 0; i < 20; ++i) at(i);
  // Each holds megabytes: a dozen at most stay.
  EXPECT_LE(made.unusedCount(), 12u);
  // The newest is still the one handed out again, and stays while shown.
  const std::uint64_t lines = TextLayout::linesLaidOut();
  const std::shared_ptr<const TextLayout> shown = at(19);
  EXPECT_EQ(TextLayout::linesLaidOut(), lines);
  TextLayout::releaseUnused();
  EXPECT_EQ(made.unusedCount(), 0u);
  EXPECT_EQ(at(19), shown);
  EXPECT_EQ(TextLayout::linesLaidOut(), lines);
}

TEST(LongTextLayoutTest, AHugeTextIsLaidOutOnAWorkerItsBeginningShownMeanwhile) {
  const std::string huge = words(300'000, 0) + unbroken(900'000);
  const AttributedString text(huge, plain());
  std::promise<void> first;
  std::promise<void> second;
  const auto start = TextLayout::makeSoon(text, wrapped(), [&] { first.set_value(); });
  ASSERT_TRUE(start->isPartial());
  EXPECT_LE(start->text().length(), 8u * 1024);
  EXPECT_EQ(huge.compare(0, start->text().length(), start->text().string()), 0);
  // Asked again while on its way: laid out once, both told.
  EXPECT_TRUE(TextLayout::makeSoon(text, wrapped(), [&] { second.set_value(); })->isPartial());
  ASSERT_EQ(first.get_future().wait_for(std::chrono::minutes(2)), std::future_status::ready);
  ASSERT_EQ(second.get_future().wait_for(std::chrono::minutes(2)), std::future_status::ready);
  const auto whole = TextLayout::makeSoon(text, wrapped(), [] { FAIL() << "laid out again"; });
  ASSERT_FALSE(whole->isPartial());
  EXPECT_EQ(whole->lines().back().end, huge.size());
  EXPECT_EQ(whole->lines(), TextLayout(text, wrapped()).lines());
  // Shorter texts are laid out at once.
  const AttributedString shorter(words(100'000, 0), plain());
  EXPECT_FALSE(TextLayout::makeSoon(shorter, wrapped(), [] { FAIL(); })->isPartial());
}

}  // namespace
}  // namespace tz
