/*
 * Turns a save error into text for the user. File-manager errors map their errno codes to the
 * app's localized strings, other domains keep their own description, and photoNotAttachedMessage
 * builds the attach-failure message on top of that.
 */
#include "app/files/save_failure_reason.h"

#include <cerrno>
#include <cstring>

#include "app/resources/generated_strings.h"
#include "foundation/file_manager.h"

namespace tz {

namespace Strings = GeneratedStrings::Project;

std::string saveFailureReason(const Error& error) {
  if (error.domain() != FileManager::kErrorDomain) return error.localizedDescription();
  switch (error.code()) {
    case ENOSPC:
      return Strings::saveFailedNoSpace();
    case EDQUOT:
      return Strings::saveFailedQuota();
    case EROFS:
      return Strings::saveFailedReadOnly();
    case EACCES:
    case EPERM:
      return Strings::saveFailedNoPermission();
    case EIO:
      return Strings::saveFailedWriteError();
    default:
      // A code without a string of ours gets the C library's text for that errno.
      return std::strerror(static_cast<int>(error.code()));
  }
}

std::string photoNotAttachedMessage(const std::exception& failure,
                                    const std::string& afterWriteFailure) {
  // A non-Error exception, or an Error of another domain, gets the generic message with no reason.
  const auto* error = dynamic_cast<const Error*>(&failure);
  if (!error || error->domain() != FileManager::kErrorDomain) {
    return Strings::attachImageFailedMessage();
  }
  return Strings::attachImageFailed() + ": " + saveFailureReason(*error) + ".\n" +
         afterWriteFailure;
}

}  // namespace tz
