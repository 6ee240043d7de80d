// The empty view is known by what it is, not by its name.
#include <cstdint>
#include <string>
#include <vector>

#include "test_support.h"

namespace tz::ui {
namespace {

// Each case pairs a view with what isEmpty must report. Only EmptyView(), a default View and a
// copy of an empty view count as empty. A padding, an id, hiding, or merely sharing the name each
// make the view non-empty.
TEST(EmptyViewTest, EmptinessBelongsToTheEmptyViewItself) {
  const View empty = EmptyView();
  const View copy = empty;
  // This builder adds no nodes, so the view named "EmptyView" below differs from the real one only
  // in how it was made.
  const auto nothing = [](detail::Builder&, std::uint64_t, std::vector<NodePtr>&) {};
  struct Case {
    const char* what;
    View view;
    bool empty;
  };
  const Case cases[] = {
      {"EmptyView()", EmptyView(), true},
      {"a default view", View(), true},
      {"a copy", copy, true},
      {"a view merely named EmptyView", View("EmptyView", nothing), false},
      {"a padded empty view", empty.padding(), false},
      {"an empty view given an id", empty.id("a"), false},
      {"an empty view, hidden", empty.hidden(), false},
      {"Text", Text("EmptyView"), false},
      {"a colour", View(Color(1, 0, 0)), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.view.isEmpty(), c.empty) << c.what;
  // The type name is still reported even though emptiness does not depend on it.
  EXPECT_EQ(EmptyView().typeName(), "EmptyView");
}

}  // namespace
}  // namespace tz::ui
