#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tz {

// A 128-bit universally unique identifier.
class UUID {
 public:
  using Bytes = std::array<std::uint8_t, 16>;

  // A new random (version 4) identifier; same as UUID::random().
  UUID();
  explicit UUID(const Bytes& bytes) : bytes_(bytes) {}

  // A new random version 4 identifier from the system's secure random source.
  static UUID random();

  // Parses the 8-4-4-4-12 hexadecimal form, upper or lower case; anything
  // else (braces, missing dashes, spaces, wrong length) gives nullopt.
  static std::optional<UUID> fromString(std::string_view text);

  // The upper-case 8-4-4-4-12 form, e.g. "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
  std::string uuidString() const;

  const Bytes& bytes() const { return bytes_; }

  friend bool operator==(const UUID&, const UUID&) = default;
  friend auto operator<=>(const UUID&, const UUID&) = default;

 private:
  Bytes bytes_{};
};

}  // namespace tz

template <>
struct std::hash<tz::UUID> {
  std::size_t operator()(const tz::UUID& uuid) const noexcept;
};
