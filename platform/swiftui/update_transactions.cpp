#include "swiftui/detail/update_transactions.h"

namespace tz::ui::detail {

void UpdateTransactions::record(std::uint64_t identity, const std::optional<Animation>& animation,
                                bool setsAnimation) {
  // Identity 0 stands for no node: an update asked for to drop what left.
  if (identity == 0) return;
  Change& change = changes_[identity];
  if (animation) change.animation = animation;
  change.setsAnimation = change.setsAnimation || setsAnimation;
  // A press outside any transaction takes the one around it: it leaves the
  // rest of the tree to the changes it caused.
  if (animation) {
    latest_ = animation;
  } else if (setsAnimation) {
    unanimated_ = true;
  }
}

void UpdateTransactions::stateChanged(std::uint64_t identity,
                                      const std::optional<Animation>& animation) {
  record(identity, animation, true);
}

void UpdateTransactions::nodeChanged(std::uint64_t identity,
                                     const std::optional<Animation>& animation) {
  record(identity, animation, animation.has_value());
}

void UpdateTransactions::scrolled(std::uint64_t identity,
                                  const std::optional<Animation>& animation) {
  record(identity, animation, true);
}

void UpdateTransactions::everythingChanged(const std::optional<Animation>& animation) {
  if (!everything_) everything_.emplace();
  if (animation) {
    everything_->animation = animation;
    latest_ = animation;
  } else {
    unanimated_ = true;
  }
}

std::optional<Animation> UpdateTransactions::atTop() const {
  if (everything_) return everything_->animation;
  if (unanimated_) return std::nullopt;
  return latest_;
}

std::optional<Animation> UpdateTransactions::below(std::uint64_t identity,
                                                   const std::optional<Animation>& outer) const {
  // Without any transaction nothing animates.
  if (!latest_) return std::nullopt;
  const auto found = changes_.find(identity);
  if (found == changes_.end() || !found->second.setsAnimation) return outer;
  return found->second.animation;
}

}  // namespace tz::ui::detail
