/*
 * Text and path helpers working on UTF-8 strings. substring counts positions in the pieces
 * returned by characters(), not bytes. The path functions treat '/' as the only separator and work
 * purely on the text, never touching the file system.
 */
#include "utils/core/string_paths.h"

#include <algorithm>

#include "utils/core/characters.h"

namespace tz {
namespace {

// The path without trailing separators, keeping a lone root "/".
std::string_view trimmedTrailingSeparators(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

}  // namespace

std::string substring(std::string_view text, long long from, long long to) {
  if (to < from) return "";
  const auto parts = characters(text);
  const auto count = static_cast<long long>(parts.size());
  // substring("hello", 1, 3) has start 1 and end 4, giving "ell"; positions -5 to 10 on "abc"
  // clamp to 0 and 3, giving all of it.
  const long long start = std::clamp(from, 0LL, count);
  // to + 1 computed without overflow for the largest position.
  const long long end = to >= count ? count : std::clamp(to + 1, 0LL, count);
  std::string result;
  for (long long i = start; i < end; ++i) result.append(parts[static_cast<std::size_t>(i)]);
  return result;
}

std::string appendingPathComponent(std::string_view path, std::string_view component) {
  while (!component.empty() && component.front() == '/') component.remove_prefix(1);
  std::string result(trimmedTrailingSeparators(path));
  if (component.empty()) return result;
  // No separator is added after a root or to an empty path: ("/", "x") gives "/x" and ("", "x")
  // gives "x", while ("a/", "/b/") gives "a/b".
  if (!result.empty() && result.back() != '/') result += '/';
  result.append(trimmedTrailingSeparators(component));
  return result;
}

std::string pathExtension(std::string_view path) {
  path = trimmedTrailingSeparators(path);
  const auto slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  // A leading dot marks a hidden name, not an extension: ".profile" gives "".
  if (dot == std::string_view::npos || dot == 0) return "";
  return std::string(name.substr(dot + 1));
}

std::string deletingPathExtension(std::string_view path) {
  path = trimmedTrailingSeparators(path);
  const auto slash = path.rfind('/');
  const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  const auto dot = path.rfind('.');
  // A dot before the last component's start, as in "dir.v2/file", is not an extension, so the path
  // comes back unchanged.
  if (dot == std::string_view::npos || dot <= nameStart) return std::string(path);
  return std::string(path.substr(0, dot));
}

std::string appendingPathExtension(std::string_view path, std::string_view extension) {
  std::string result(path);
  result += '.';
  result.append(extension);
  return result;
}

std::string appendingPreferredExtension(std::string_view path, std::string_view extension) {
  if (extension.empty()) return std::string(path);
  return appendingPathExtension(trimmedTrailingSeparators(path), extension);
}

}  // namespace tz
