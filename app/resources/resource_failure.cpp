#include "app/resources/resource_failure.h"

#include <cstdio>
#include <cstdlib>

namespace tz {

void resourceFailure(std::string_view message) {
  std::fprintf(stderr, "Fatal error: %.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace tz
