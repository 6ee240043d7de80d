/*
 * Tests the withable helpers: isNil and the AnyOptional concept; with, which either copies a value
 * or configures a shared object in place; and set, which writes one member in the same two ways.
 */
#include "utils/core/withable.h"

#include <gtest/gtest.h>

#include <string>

namespace tz {
namespace {

// A plain aggregate whose members are changed through with and set.
struct Label {
  std::string text;
  int lines = 1;
};

// Only an empty optional is nil; a zero or empty-string payload is not. The concept also accepts a
// const reference to an optional and rejects a plain int.
TEST(AnyOptional, IsNilOnlyForEmpty) {
  EXPECT_TRUE(isNil(std::optional<int>()));
  EXPECT_FALSE(isNil(std::optional<int>(0)));
  EXPECT_FALSE(isNil(std::optional<std::string>("")));
  static_assert(AnyOptional<std::optional<int>>);
  static_assert(AnyOptional<const std::optional<int>&>);
  static_assert(!AnyOptional<int>);
}

// For a value, with changes a copy and returns it, leaving the const original untouched.
TEST(Withable, ValueIsCopiedAndOriginalKept) {
  const Label original{"a", 1};
  const Label changed = with(original, [](Label& l) { l.lines = 3; });
  EXPECT_EQ(changed.lines, 3);
  EXPECT_EQ(original.lines, 1);
}

// For a shared_ptr, with changes the pointee and returns the same pointer.
TEST(Withable, SharedObjectIsConfiguredInPlace) {
  auto label = std::make_shared<Label>();
  auto returned = with(label, [](Label& l) { l.text = "set"; });
  EXPECT_EQ(returned, label);
  EXPECT_EQ(label->text, "set");
}

// set takes a member pointer. On a value it returns a changed copy, and on a shared_ptr it writes
// through and returns the same pointer.
TEST(Builder, SetWritesMemberOfCopyOrObject) {
  const Label original{"a", 1};
  EXPECT_EQ(set(original, &Label::text, "b").text, "b");
  EXPECT_EQ(original.text, "a");
  auto label = std::make_shared<Label>();
  EXPECT_EQ(set(label, &Label::lines, 4), label);
  EXPECT_EQ(label->lines, 4);
}

}  // namespace
}  // namespace tz
