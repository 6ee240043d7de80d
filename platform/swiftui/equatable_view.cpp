#include "swiftui/equatable_view.h"

#include "swiftui/detail/graph_core.h"

namespace tz::ui {
namespace detail {
namespace {

// What the content was last made from.
struct LastEquatable {
  std::shared_ptr<const void> value;
  ValuesEqual equal = nullptr;
  EnvironmentValues environment;
  View content;
};

// The inherited values a view reads without saying so; custom values and
// the dismiss action cannot be compared.
bool sameInheritance(const EnvironmentValues& a, const EnvironmentValues& b) {
  return a.colorScheme == b.colorScheme && a.font == b.font &&
         a.foregroundColor == b.foregroundColor && a.lineLimit == b.lineLimit &&
         a.minimumScaleFactor == b.minimumScaleFactor &&
         a.multilineTextAlignment == b.multilineTextAlignment && a.isEnabled == b.isEnabled &&
         a.buttonStyle == b.buttonStyle && a.primitiveButtonStyle == b.primitiveButtonStyle &&
         a.accentColor == b.accentColor;
}

}  // namespace

View equatableView(std::shared_ptr<const void> value, ValuesEqual equal,
                   std::function<View()> content) {
  return View("EquatableView", [value = std::move(value), equal, content = std::move(content)](
                                   Builder& b, std::uint64_t id, std::vector<NodePtr>& out) {
    auto last = b.storage(id).shared<LastEquatable>(kOnChangeValue, [] { return LastEquatable{}; });
    const bool same = last->value && last->equal == equal &&
                      (last->value == value || equal(last->value.get(), value.get())) &&
                      sameInheritance(last->environment, b.environment);
    if (!same) *last = LastEquatable{value, equal, b.environment, content()};
    Builder::Scope scope(b);
    // The last content stands for an equal one: its bodies need no
    // evaluating. A new value makes new content: its bodies are evaluated.
    b.ancestorEvaluated = !same;
    b.build(last->content, combine(id, 1), out);
  });
}

}  // namespace detail
}  // namespace tz::ui
