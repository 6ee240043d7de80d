#pragma once

#include <utility>

#include "swiftui/view.h"

namespace tz {

// A modifier type M has `ui::View body(ui::Context&, const ui::View& content) const`.
// Applied through modified(), it becomes a component of its own, so the state
// it asks for belongs to the modified view's identity.
template <typename M>
struct ModifiedContent {
  ui::View content;
  M modifier;

  ui::View body(ui::Context& context) const { return modifier.body(context, content); }
};

template <typename M>
ui::View modified(const ui::View& content, M modifier) {
  return ui::View(ModifiedContent<M>{content, std::move(modifier)});
}

}  // namespace tz
