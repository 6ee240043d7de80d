// The layouts TextLayout::make keeps are found, added and let go in constant
// time however many of them are held (a big table's cells, all shown), and
// only those nothing else holds are let go.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/attributed_string.h"
#include "graphics/detail/text_layout_caches.h"
#include "graphics/text_layout.h"

namespace tz {
namespace {

using detail::MadeLayouts;

AttributedString cell(const std::string& kind, std::size_t i) {
  TextAttributes attributes;
  attributes.font = Font::systemFont(15);
  return AttributedString(kind + " " + std::to_string(i), attributes);
}

struct Visits {
  std::uint64_t findAndAdd = 0;  // a hundred held layouts found and a hundred new ones added
  std::uint64_t release = 0;     // the unused ones let go at rest
};

// The entries looked at or let go while `held` layouts are held meanwhile.
Visits visitsWhileHolding(std::size_t held) {
  MadeLayouts& made = MadeLayouts::shared();
  TextLayout::releaseUnused();
  std::vector<std::shared_ptr<const TextLayout>> shown;
  for (std::size_t i = 0; i < held; ++i) shown.push_back(TextLayout::make(cell("held", i)));
  Visits visits;
  const std::uint64_t before = made.visited();
  for (std::size_t i = 0; i < 100; ++i) {
    const std::size_t again = i * held / 100;
    EXPECT_EQ(TextLayout::make(cell("held", again)).get(), shown[again].get());
    TextLayout::make(cell("new while holding " + std::to_string(held), i));
  }
  visits.findAndAdd = made.visited() - before;
  const std::size_t unused = made.unusedCount();
  const std::uint64_t beforeRelease = made.visited();
  TextLayout::releaseUnused();
  visits.release = made.visited() - beforeRelease;
  EXPECT_EQ(visits.release, unused) << "only the unused ones are walked, each let go";
  EXPECT_EQ(TextLayout::make(cell("held", held - 1)).get(), shown.back().get()) << "held ones stay";
  return visits;
}

TEST(MadeLayoutsTest, FindingAddingAndLettingGoVisitTheSameFewEntriesHoweverManyAreHeld) {
  const Visits few = visitsWhileHolding(10);
  const Visits many = visitsWhileHolding(10'000);
  EXPECT_LE(few.findAndAdd, 300u);
  EXPECT_LE(many.findAndAdd, few.findAndAdd + 10);
  EXPECT_LE(many.release, few.release + 10);
}

// A layout its last holder lets go joins the unused ones: found again as
// long as fewer than the count were let go after it.
TEST(MadeLayoutsTest, ALayoutLetGoIsFoundAgainUntilTheCountOfUnusedOnesPassesIt) {
  TextLayout::releaseUnused();
  const std::shared_ptr<const TextLayout> held = TextLayout::make(cell("shown", 0));
  const TextLayout* first = TextLayout::make(cell("let go", 0)).get();
  std::uint64_t lines = TextLayout::linesLaidOut();
  EXPECT_EQ(TextLayout::make(cell("let go", 0)).get(), first);
  for (std::size_t i = 0; i + 1 < MadeLayouts::kCapacity; ++i) TextLayout::make(cell("other", i));
  EXPECT_EQ(TextLayout::make(cell("let go", 0)).get(), first) << "the most recent of the count";
  EXPECT_EQ(TextLayout::linesLaidOut(), lines + MadeLayouts::kCapacity - 1);
  for (std::size_t i = 0; i < MadeLayouts::kCapacity; ++i) TextLayout::make(cell("more", i));
  lines = TextLayout::linesLaidOut();
  TextLayout::make(cell("let go", 0));
  EXPECT_EQ(TextLayout::linesLaidOut(), lines + 1) << "laid out again";
  EXPECT_EQ(TextLayout::make(cell("shown", 0)), held);
  EXPECT_EQ(MadeLayouts::shared().unusedCount(), MadeLayouts::kCapacity);
}

}  // namespace
}  // namespace tz
