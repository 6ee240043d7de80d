#include "utils/core/optional_helpers.h"

#include <cstdio>
#include <cstdlib>
#include <source_location>

namespace tz {

void fatalError(std::string_view message) {
  const auto where = std::source_location::current();
  std::fprintf(stderr, "Fatal error: %.*s: file %s, line %u\n", static_cast<int>(message.size()),
               message.data(), where.file_name(), static_cast<unsigned>(where.line()));
  std::fflush(stderr);
  std::abort();
}

}  // namespace tz
