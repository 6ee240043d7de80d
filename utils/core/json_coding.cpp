/*
 * Wraps a coding failure as a tz::Error in domain Foundation.JSON, code 4866, with the cause's
 * text in parentheses.
 */
#include "utils/core/json_coding.h"

#include <string>

namespace tz {

void throwJsonEncodingError(const std::exception& cause) {
  throw Error::described(
      "Foundation.JSON", 4866,
      std::string(
          "The data couldn\u2019t be written because it isn\u2019t in the correct format. (") +
          cause.what() + ")");
}

}  // namespace tz
