/*
 * Builds the errors the model client reports for answers it cannot read and for HTTP error
 * statuses. serviceStatusError takes the status and message from the service's JSON error body
 * when they are there, blanks every secret out of both through redacted, and composes the
 * description and user info from what is left.
 */
#include "services/gemini/generative_model_errors.h"

#include "foundation/json.h"
#include "foundation/secret_redaction.h"

namespace tz {

Error unreadableAnswerError() {
  return Error::described(kModelServiceErrorDomain, kUnreadableAnswerCode,
                          "The answer of the model service could not be read.");
}

std::string redacted(std::string text, const std::vector<std::string>& secrets) {
  return redactingSecrets(text, secrets);
}

Error serviceStatusError(long httpStatus, std::string_view body,
                         const std::vector<std::string>& secrets) {
  std::string status;
  std::string message;
  try {
    Json json = parseJson(body);
    const Json& error = json.at("error");
    if (auto it = error.find("status"); it != error.end() && it->is_string()) status = *it;
    if (auto it = error.find("message"); it != error.end() && it->is_string()) message = *it;
  } catch (const std::exception&) {
    // Not the service's error form (a proxy's HTML page, say): the status says enough.
  }
  status = redacted(status, secrets);
  message = redacted(message, secrets);
  std::string description = "The model service answered with HTTP " + std::to_string(httpStatus);
  if (!status.empty()) description += " " + status;
  // With HTTP 429, status RESOURCE_EXHAUSTED and message "Quota", the description reads "The model
  // service answered with HTTP 429 RESOURCE_EXHAUSTED: Quota."; with neither found it ends "HTTP
  // 429.".
  description += message.empty() ? "." : ": " + message;
  Error::UserInfo info{{Error::kLocalizedDescriptionKey, description}};
  if (!status.empty()) info[kServiceStatusKey] = status;
  if (!message.empty()) info[kServiceMessageKey] = message;
  return Error(kModelServiceErrorDomain, httpStatus, std::move(info));
}

}  // namespace tz
