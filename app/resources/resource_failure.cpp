/*
 * Hands the message to fatalFailure; the [[noreturn]] declaration promises callers it never comes
 * back.
 */
#include "app/resources/resource_failure.h"

#include "foundation/diagnostics.h"

namespace tz {

void resourceFailure(std::string_view message) { fatalFailure(message); }

}  // namespace tz
