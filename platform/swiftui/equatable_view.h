#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <utility>

#include "swiftui/view.h"

namespace tz::ui {

namespace detail {
using ValuesEqual = bool (*)(const void*, const void*);
View equatableView(std::shared_ptr<const void> value, ValuesEqual equal,
                   std::function<View()> content);
}  // namespace detail

// A view made from `value` alone. Built again with an equal value (and the
// same inherited scheme, font, colours, line limit, alignment, enabled state
// and styles), the components inside keep their last bodies and nodes, with
// their layout, even though a body around was evaluated; a component inside
// whose own state changed is still evaluated. Custom environment values are
// not compared: what `content` reads of them belongs in `value`.
template <std::equality_comparable T, typename F>
requires std::convertible_to<std::invoke_result_t<const F&, const T&>, View> View
EquatableView(T value, F content) {
  auto shared = std::make_shared<const T>(std::move(value));
  return detail::equatableView(
      shared,
      [](const void* a, const void* b) {
        return *static_cast<const T*>(a) == *static_cast<const T*>(b);
      },
      [shared, content = std::move(content)] { return View(content(*shared)); });
}

}  // namespace tz::ui
