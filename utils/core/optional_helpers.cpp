/*
 * Gives fatalError its body: the message, followed by ": file <name>, line <number>" taken from
 * std::source_location, goes to fatalFailure.
 */
#include "utils/core/optional_helpers.h"

#include <source_location>
#include <string>

#include "foundation/diagnostics.h"

namespace tz {

void fatalError(std::string_view message) {
  const auto where = std::source_location::current();
  fatalFailure(std::string(message) + ": file " + where.file_name() + ", line " +
               std::to_string(where.line()));
}

}  // namespace tz
