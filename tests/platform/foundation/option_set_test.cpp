/*
 * Checks OptionSet through a Toppings subclass over uint8_t bits: contains needs every asked bit,
 * union, intersection and subtracting combine bits, and equality compares the bits.
 */
#include "foundation/option_set.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tz {
namespace {

// Each option is one bit of the bits field: cheese 0x01, olives 0x02, basil 0x20.
struct Toppings : OptionSet<Toppings, std::uint8_t> {
  static constexpr std::uint8_t cheese = 1u << 0;
  static constexpr std::uint8_t olives = 1u << 1;
  static constexpr std::uint8_t basil = 1u << 5;
};

TEST(OptionSetTest, ContainsOnlyWhenEveryAskedOptionIsThere) {
  const Toppings some{Toppings::cheese | Toppings::basil};
  struct Case {
    std::uint8_t asked;
    bool contained;
  };
  // Asking for 0 counts as contained because no bit is missing; cheese|olives fails because olives
  // is absent from 0x21.
  for (const Case& c :
       {Case{0, true}, Case{Toppings::cheese, true}, Case{Toppings::basil, true},
        Case{Toppings::cheese | Toppings::basil, true}, Case{Toppings::olives, false},
        Case{Toppings::cheese | Toppings::olives, false}}) {
    EXPECT_EQ(some.contains(c.asked), c.contained) << int(c.asked);
    // contains is tried with a raw mask and with a Toppings value, and both answers must agree.
    EXPECT_EQ(some.contains(Toppings{c.asked}), c.contained) << int(c.asked);
  }
  EXPECT_FALSE(Toppings{}.contains(Toppings::cheese));
}

TEST(OptionSetTest, UnionKeepsTheOptionsOfBothAndEqualityComparesThem) {
  const Toppings both = Toppings{Toppings::cheese} | Toppings{Toppings::olives};
  EXPECT_EQ(both.bits, Toppings::cheese | Toppings::olives);
  EXPECT_EQ(both, (Toppings{Toppings::olives | Toppings::cheese}));
  // A union with the empty set, or with the set itself, leaves the set unchanged.
  EXPECT_EQ(both | Toppings{}, both);
  EXPECT_EQ(both | both, both);
  EXPECT_NE(both, Toppings{Toppings::cheese});
  EXPECT_EQ(Toppings{}, Toppings{0});
}

TEST(OptionSetTest, IntersectionAndSubtractingKeepTheRightOptions) {
  const Toppings cheese{Toppings::cheese}, olives{Toppings::olives}, basil{Toppings::basil};
  struct Case {
    Toppings a, b;
    Toppings both, aWithoutB;
  };
  for (const Case& c : {
           Case{cheese | basil, cheese | olives, cheese, basil},
           Case{cheese | olives | basil, olives, olives, cheese | basil},
           Case{cheese, olives | basil, Toppings{}, cheese},
           Case{cheese | basil, cheese | basil, cheese | basil, Toppings{}},
           Case{Toppings{}, cheese, Toppings{}, Toppings{}},
           Case{basil, Toppings{}, Toppings{}, basil},
       }) {
    EXPECT_EQ(c.a.intersection(c.b), c.both) << int(c.a.bits) << " & " << int(c.b.bits);
    // Both operand orders are checked because intersection is symmetric; subtracting is not, so
    // only a minus b is tested.
    EXPECT_EQ(c.b.intersection(c.a), c.both) << int(c.a.bits) << " & " << int(c.b.bits);
    EXPECT_EQ(c.a.subtracting(c.b), c.aWithoutB) << int(c.a.bits) << " - " << int(c.b.bits);
  }
  // Bits the set does not name are kept or dropped like the others.
  const Toppings high{0xF0};
  // 0xF0 minus basil (0x20) leaves 0xD0; 0xF0 with 0x3F keeps 0x30, that is bits 4 and 5, although
  // bit 4 names no option.
  EXPECT_EQ(high.subtracting(basil).bits, 0xD0);
  EXPECT_EQ(high.intersection(Toppings{0x3F}).bits, 0x30);
}

}  // namespace
}  // namespace tz
