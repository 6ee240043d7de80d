#pragma once

#include <exception>
#include <string>

#include "foundation/error.h"

namespace tz {

// The system's reason for a failed save in plain words ("No space left on
// the disk"); the system's own text for a reason without words of ours.
std::string saveFailureReason(const Error& error);

// Why a photo could not be attached. For a file that could not be written,
// the reason and then `afterWriteFailure` (what becomes of the photo) on a
// line of its own: "The photo could not be attached: No space left on the
// disk.\n..."; for any other failure "The photo could not be attached.".
std::string photoNotAttachedMessage(const std::exception& failure,
                                    const std::string& afterWriteFailure);

}  // namespace tz
