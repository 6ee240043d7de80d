#pragma once

#include <cstddef>
#include <string>

namespace tz {

// What the chat screen shows under the messages: nothing, the typing bubble,
// or the error bubble with its text and a retry button.
class ChatViewModelState {
 public:
  enum class Kind { normal, pending, error };

  static ChatViewModelState normal() { return ChatViewModelState(Kind::normal, {}); }
  static ChatViewModelState pending() { return ChatViewModelState(Kind::pending, {}); }
  static ChatViewModelState error(std::string text) {
    return ChatViewModelState(Kind::error, std::move(text));
  }

  ChatViewModelState() = default;

  Kind kind() const { return kind_; }
  bool isNormal() const { return kind_ == Kind::normal; }
  bool isPending() const { return kind_ == Kind::pending; }
  bool isError() const { return kind_ == Kind::error; }
  // The text of an error; empty for the other cases.
  const std::string& errorText() const { return text_; }

  // Equal by case and, for errors, by text.
  friend bool operator==(const ChatViewModelState&, const ChatViewModelState&) = default;

 private:
  ChatViewModelState(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

  Kind kind_ = Kind::normal;
  std::string text_;
};

// "normal", "pending" or "error(<text>)"; for test output and logs.
std::string describe(const ChatViewModelState& state);

}  // namespace tz

template <>
struct std::hash<tz::ChatViewModelState> {
  std::size_t operator()(const tz::ChatViewModelState& state) const noexcept;
};
