#pragma once

#include <functional>
#include <utility>

namespace tz {

// A target for a target-action pair whose action is `invoke`: it calls the
// closure it was made with.
class TargetAction {
 public:
  explicit TargetAction(std::function<void()> closure) : closure(std::move(closure)) {}
  TargetAction() = delete;

  void invoke() const {
    if (closure) closure();
  }

  std::function<void()> closure;
};

}  // namespace tz
