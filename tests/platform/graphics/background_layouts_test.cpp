// Long texts laid out on the worker: the whole layouts it made stay while
// they are shown, whatever their count; a text shown narrower than it was
// measured at is not laid out again; and a layout nothing waits for any more
// stops between pieces.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "graphics/attributed_string.h"
#include "graphics/text_layout.h"

namespace tz {
namespace {

constexpr double kWidth = 358;

TextLayoutOptions wrapped(double width = kWidth) {
  TextLayoutOptions options;
  options.width = width;
  options.defaults.font = Font::systemFont(15);
  return options;
}

// Short lines of words, `bytes` long in all; `seed` makes texts differ.
AttributedString lines(std::size_t bytes, std::uint32_t seed) {
  static const char* const kWords[] = {"alpha", "beta", "gamma", "delta", "log", "ok"};
  std::string text;
  for (int i = 1; text.size() < bytes; ++i) {
    seed = seed * 1664525u + 1013904223u;
    text += kWords[(seed >> 24) % 6];
    text += i % 6 == 0 ? '\n' : ' ';
  }
  return AttributedString(text);
}

// Told by the worker when a layout asked for is whole.
class Arrivals {
 public:
  std::function<void()> callback() {
    auto state = state_;
    return [state] {
      std::lock_guard lock(state->mutex);
      ++state->count;
      state->changed.notify_all();
    };
  }
  // Waits (within a generous bound) until `count` have arrived.
  bool waitFor(int count) {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, std::chrono::minutes(3),
                                    [&] { return state_->count >= count; });
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Lays the text out on the worker and gives the whole layout.
std::shared_ptr<const TextLayout> wholeLayout(const AttributedString& text,
                                              const TextLayoutOptions& options) {
  Arrivals arrivals;
  const auto start = TextLayout::makeSoon(text, options, arrivals.callback());
  if (!start->isPartial()) return start;
  EXPECT_TRUE(arrivals.waitFor(1));
  return TextLayout::makeSoon(text, options, [] {});
}

TEST(BackgroundLayoutsTest, WholeLayoutsStayWhileShownWhateverTheirCount) {
  TextLayout::releaseUnused();
  std::vector<AttributedString> texts;
  std::vector<std::shared_ptr<const TextLayout>> shown;
  for (std::uint32_t i = 0; i < 4; ++i) {
    texts.push_back(lines(TextLayout::kBackgroundMinimum + 1000, i));
    shown.push_back(wholeLayout(texts.back(), wrapped()));
    ASSERT_FALSE(shown.back()->isPartial());
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(TextLayout::makeSoon(texts[i], wrapped(), [] { FAIL() << "laid out again"; }),
              shown[i]);
  }
  // At rest, the layouts nothing shows go; the shown ones stay.
  const std::weak_ptr<const TextLayout> dropped = shown[0];
  shown[0].reset();
  TextLayout::releaseUnused();
  EXPECT_TRUE(dropped.expired());
  EXPECT_EQ(TextLayout::makeSoon(texts[1], wrapped(), [] { FAIL() << "laid out again"; }),
            shown[1]);
}

// A text view is measured at the width it is offered and drawn in a frame as
// wide as its widest line: the same lines, laid out once.
TEST(BackgroundLayoutsTest, ATextShownNarrowerThanItWasMeasuredAtKeepsItsLines) {
  const AttributedString text = lines(TextLayout::kBackgroundMinimum + 5000, 99);
  const auto measured = wholeLayout(text, wrapped());
  ASSERT_FALSE(measured->isPartial());
  const double frameWidth = std::ceil(measured->size().width);
  ASSERT_LT(frameWidth, kWidth);
  const std::uint64_t linesBefore = TextLayout::linesLaidOut();
  const auto drawn =
      TextLayout::makeSoon(text, wrapped(frameWidth), [] { FAIL() << "laid out again"; });
  ASSERT_FALSE(drawn->isPartial());
  EXPECT_EQ(TextLayout::linesLaidOut(), linesBefore);
  EXPECT_EQ(drawn->options().width, frameWidth);
  EXPECT_EQ(drawn->size(), measured->size());
  ASSERT_EQ(drawn->lines().size(), measured->lines().size());
  EXPECT_EQ(drawn->lines().back(), measured->lines().back());
  // Asked for again, it is the same layout.
  EXPECT_EQ(TextLayout::makeSoon(text, wrapped(frameWidth), [] { FAIL(); }), drawn);
  // Narrower than its widest line, the text is laid out anew.
  EXPECT_TRUE(TextLayout::makeSoon(text, wrapped(frameWidth - 20), nullptr)->isPartial());
}

// Words in colours (as code is coloured), a bold word and an underlined
// link now and then; `dark` picks the other palette, in which two of the
// light palette's colours are one, so runs merge where they did not.
AttributedString colouredWords(std::size_t bytes, bool dark, double size = 15) {
  const Color light[] = {Color::fromRGB(0x0033B3), Color::black(), Color::fromRGB(0x6A6A6A)};
  const Color night[] = {Color::fromRGB(0x7AA2F7), Color::white(), Color::white()};
  AttributedString text;
  for (int i = 0; text.length() < bytes; ++i) {
    TextAttributes attributes;
    attributes.font =
        i % 17 == 0 ? Font::systemFont(size, FontWeight::semibold) : Font::systemFont(size);
    attributes.foregroundColor = (dark ? night : light)[i % 3];
    if (i % 29 == 0) {
      attributes.link = "https://example.com/" + std::to_string(i);
      attributes.underline = true;
    }
    text.append(AttributedString("word" + std::to_string(i % 41), attributes));
    TextAttributes space;
    space.font = Font::systemFont(size);
    space.foregroundColor = (dark ? night : light)[1];
    text.append(AttributedString(i % 11 == 10 ? "\n" : " ", space));
  }
  return text;
}

// A theme change colours a long text anew without laying it out: at once,
// the same lines as a fresh layout of the new text, in its colours. A
// change of font is laid out again.
TEST(BackgroundLayoutsTest, AChangeOfColoursKeepsEveryLineAndLaysOutNothing) {
  const AttributedString light = colouredWords(TextLayout::kBackgroundMinimum + 3000, false);
  const AttributedString dark = colouredWords(TextLayout::kBackgroundMinimum + 3000, true);
  ASSERT_EQ(light.string(), dark.string());
  ASSERT_NE(light.runs().size(), dark.runs().size()) << "runs merge in the dark palette";
  TextLayoutOptions lightOptions = wrapped();
  lightOptions.defaults.foregroundColor = Color::black();
  TextLayoutOptions darkOptions = wrapped();
  darkOptions.defaults.foregroundColor = Color::white();
  const auto shown = wholeLayout(light, lightOptions);
  ASSERT_FALSE(shown->isPartial());

  const std::uint64_t before = TextLayout::linesLaidOut();
  const auto recoloured =
      TextLayout::makeSoon(dark, darkOptions, [] { FAIL() << "laid out on the worker"; });
  ASSERT_FALSE(recoloured->isPartial());
  EXPECT_EQ(TextLayout::linesLaidOut(), before) << "no line laid out again";
  EXPECT_EQ(recoloured->text(), dark);
  EXPECT_EQ(recoloured->options(), darkOptions);
  const TextLayout fresh(dark, darkOptions);
  EXPECT_EQ(recoloured->size(), fresh.size());
  EXPECT_EQ(recoloured->lines(), fresh.lines());
  const std::size_t link = dark.string().find("word29");
  EXPECT_EQ(recoloured->linkAt(recoloured->caretRect(link + 2).origin.offsetBy(0, 4)),
            "https://example.com/29");

  const AttributedString larger = colouredWords(TextLayout::kBackgroundMinimum + 3000, true, 17);
  EXPECT_TRUE(TextLayout::makeSoon(larger, darkOptions, nullptr)->isPartial())
      << "another font is laid out again";
  EXPECT_EQ(shown->recoloured(larger, darkOptions), nullptr);
}

// The worker stops a layout once no layout of its beginning is held: it looks
// between pieces, so a huge text costs a few pieces more, not all of them.
TEST(BackgroundLayoutsTest, ALayoutNothingWaitsForStopsBetweenPieces) {
  const AttributedString huge = lines(4 << 20, 7);
  const AttributedString next = lines(TextLayout::kBackgroundMinimum, 8);
  const AttributedString nextPrefix = next.substring(0, 8 * 1024);
  // Jobs asked for before are done first.
  ASSERT_FALSE(wholeLayout(lines(TextLayout::kBackgroundMinimum, 6), wrapped())->isPartial());
  // What laying out `next` and the beginnings shown costs, alone.
  const std::uint64_t before = TextLayout::linesLaidOut();
  const std::size_t nextLines =
      TextLayout(next, wrapped()).lines().size() + TextLayout(nextPrefix, wrapped()).lines().size();
  const std::size_t hugeLines = TextLayout(huge.substring(0, 8 * 1024), wrapped()).lines().size();
  const std::uint64_t alone = TextLayout::linesLaidOut() - before;
  ASSERT_EQ(alone, nextLines + hugeLines);

  const std::uint64_t start = TextLayout::linesLaidOut();
  Arrivals arrivals;
  auto shown = TextLayout::makeSoon(huge, wrapped(), arrivals.callback());
  ASSERT_TRUE(shown->isPartial());
  shown.reset();  // the text left the screen
  Arrivals nextArrivals;
  const auto nextShown = TextLayout::makeSoon(next, wrapped(), nextArrivals.callback());
  ASSERT_TRUE(nextArrivals.waitFor(1));
  const std::uint64_t laidOut = TextLayout::linesLaidOut() - start;
  // 4 MiB is about 100,000 lines; a few pieces of it at most.
  EXPECT_LT(laidOut, alone + 2000);
  EXPECT_TRUE(TextLayout::makeSoon(huge, wrapped(), nullptr)->isPartial()) << "never made";
}

}  // namespace
}  // namespace tz
