#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tz::testing {

// "[[[...0...]]]": arrays nested `depth` levels around `inner`.
inline std::string nestedArrays(std::size_t depth, std::string_view inner = "0") {
  std::string text(depth, '[');
  text += inner;
  text.append(depth, ']');
  return text;
}

// {"a":{"a":...0...}}: objects nested `depth` levels around `inner`.
inline std::string nestedObjects(std::size_t depth, std::string_view inner = "0") {
  std::string text;
  text.reserve(depth * 6 + inner.size());
  for (std::size_t i = 0; i < depth; ++i) text += "{\"a\":";
  text += inner;
  text.append(depth, '}');
  return text;
}

// One JSON value a hostile source may send, and whether a decoder should
// read it (placed one level inside a document) or refuse it.
struct HostileJsonValue {
  std::string name;
  std::string json;
  bool readable;
};

inline std::vector<HostileJsonValue> hostileJsonValues() {
  return {
      {"arrays nested 10,000 deep", nestedArrays(10'000), false},
      {"arrays nested 100,000 deep", nestedArrays(100'000), false},
      {"arrays nested 1,000,000 deep", nestedArrays(1'000'000), false},
      {"objects nested 10,000 deep", nestedObjects(10'000), false},
      {"objects nested 100,000 deep", nestedObjects(100'000), false},
      {"objects nested 1,000,000 deep", nestedObjects(1'000'000), false},
      {"a 1 MB string", "\"" + std::string(1024 * 1024, 'x') + "\"", true},
      {"brackets inside a string", "\"" + std::string(100'000, '[') + "\\\"{\"", true},
      {"invalid UTF-8", "\"\xff\xfe\xc3\"", false},
      {"a number past the double range", "1e999", false},
  };
}

}  // namespace tz::testing
