#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "swiftui/types.h"

namespace tz::ui::detail {

// The withAnimation transactions the changes of one update were made in, and
// the animation each part of the tree takes from them. A subtree takes the
// animation of the nearest change at or above it that sets one: a state
// change (animated or not), a scroll, or a node change made in a
// transaction. A node change outside any (a press) takes the one around it.
// Above every change, the tree animates only when every change of the update
// but presses was made in a transaction (a tap whose action animates moves
// what its change moves). An identity changed in a transaction and
// outside one in the same update keeps the transaction (the last one).
class UpdateTransactions {
 public:
  // The state of a component changed: its body is evaluated again.
  void stateChanged(std::uint64_t identity, const std::optional<Animation>& animation);
  // A node changed without its component's state (a press, a sheet dragged).
  void nodeChanged(std::uint64_t identity, const std::optional<Animation>& animation);
  // A scroll view's offset changed.
  void scrolled(std::uint64_t identity, const std::optional<Animation>& animation);
  // Every node is built again (a new root, size, scheme or environment).
  void everythingChanged(const std::optional<Animation>& animation);

  // Whether some change was made in a transaction.
  bool animated() const { return latest_.has_value(); }
  // The animation at the top of the tree, above every change.
  std::optional<Animation> atTop() const;
  // The animation of the subtree of `identity`, inside a subtree animated
  // with `outer`.
  std::optional<Animation> below(std::uint64_t identity,
                                 const std::optional<Animation>& outer) const;

 private:
  struct Change {
    std::optional<Animation> animation;
    bool setsAnimation = false;  // else its subtree keeps the one around it
  };
  void record(std::uint64_t identity, const std::optional<Animation>& animation,
              bool setsAnimation);

  std::unordered_map<std::uint64_t, Change> changes_;
  std::optional<Change> everything_;
  std::optional<Animation> latest_;
  bool unanimated_ = false;  // some change was made outside any transaction
};

}  // namespace tz::ui::detail
