/*
 * Gives each state a readable text and a hash that agrees with its equality: the kind and the
 * error text are combined, so two errors that differ only in text hash apart.
 */
#include "chat/conversation/chat_view_model_state.h"

#include <functional>

#include "utils/core/hashing.h"

namespace tz {

std::string describe(const ChatViewModelState& state) {
  switch (state.kind()) {
    case ChatViewModelState::Kind::normal:
      return "normal";
    case ChatViewModelState::Kind::pending:
      return "pending";
    case ChatViewModelState::Kind::error:
      return "error(" + state.errorText() + ")";
  }
  // Reached only when the kind holds a value outside the enum's three cases; such a state reads as
  // normal.
  return "normal";
}

}  // namespace tz

std::size_t std::hash<tz::ChatViewModelState>::operator()(
    const tz::ChatViewModelState& state) const noexcept {
  std::size_t seed = std::hash<int>{}(static_cast<int>(state.kind()));
  tz::hashCombine(seed, std::hash<std::string>{}(state.errorText()));
  return seed;
}
