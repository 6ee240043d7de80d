#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <string_view>

namespace tz {

// The characters from position `from` to position `to`, both inclusive, each
// first limited to 0 ... character count; empty when `to` < `from`.
std::string substring(std::string_view text, long long from, long long to);

// The path with `component` appended after exactly one separator; a trailing
// separator of the result is dropped (except for the root).
std::string appendingPathComponent(std::string_view path, std::string_view component);

// The extension of the last component (after its last full stop, not a
// leading one), without the dot; empty when there is none.
std::string pathExtension(std::string_view path);
// The path without the extension of its last component (and without a
// trailing separator).
std::string deletingPathExtension(std::string_view path);

// The text, a full stop, then the extension, with no checks.
std::string appendingPathExtension(std::string_view path, std::string_view extension);

// A uniform type that names its preferred file-name extension.
template <typename Type>
concept HasPreferredFilenameExtension = requires(const Type& type) {
  { type.preferredFilenameExtension() } -> std::convertible_to<std::optional<std::string>>;
};

// The path with a trailing separator dropped, then a full stop and the
// extension; the path as it is when the extension is empty.
std::string appendingPreferredExtension(std::string_view path, std::string_view extension);

// The path with the type's preferred extension appended; unchanged when the
// type has none.
template <HasPreferredFilenameExtension Type>
std::string appendingPathExtension(std::string_view path, const Type& type) {
  const std::optional<std::string> extension = type.preferredFilenameExtension();
  return appendingPreferredExtension(path, extension.value_or(""));
}

// The path with its extension replaced by the type's preferred one (only
// removed when the type has none).
template <HasPreferredFilenameExtension Type>
std::string replacingPathExtension(std::string_view path, const Type& type) {
  return appendingPathExtension(deletingPathExtension(path), type);
}

}  // namespace tz
