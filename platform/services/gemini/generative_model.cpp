/*
 * Turns a conversation into an authenticated generateContent request for the Google AI or Vertex
 * AI backend, and reads the HTTP result back into a response or a GenerateContentError.
 * makeRequest checks the model name and inline images, adds the backend's credential header,
 * validates the base address, then builds the URL and JSON body. generateContent sends the request
 * through the HttpClient. interpretGenerateContentResult blanks the configured secrets out of
 * errors and server texts before it classifies the answer. The Task overload delivers the result
 * on the main queue.
 */
#include "services/gemini/generative_model.h"

#include <algorithm>
#include <cctype>

#include "dispatch/main_queue.h"
#include "foundation/secret_redaction.h"
#include "services/gemini/generative_model_errors.h"
#include "services/gemini/request_encoding.h"
#include "services/http/url_policy.h"

namespace tz {
namespace {

// Passed as maxResponseBytes: 16 × 1024 × 1024 = 16,777,216 bytes.
constexpr std::size_t kMaxAnswerBytes = 16 * 1024 * 1024;

// True only for non-empty text made of letters, digits and the bytes in extra, so an empty model
// name or location is refused.
bool onlyCharacters(std::string_view text, std::string_view extra) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [&](unsigned char c) {
    return std::isalnum(c) || extra.find(static_cast<char>(c)) != std::string_view::npos;
  });
}

// Refuses control bytes (below 0x20, and 0x7f), which include CR and LF that would split a header.
bool sendableInHeader(std::string_view value) {
  return std::none_of(value.begin(), value.end(),
                      [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

Error configurationError(std::string description) {
  return Error::described(kModelServiceErrorDomain, kInvalidConfigurationCode,
                          std::move(description));
}

// Appended to missing-credential messages so the user learns why the file's values were not found;
// empty when the file was fine or absent.
std::string fileNote(const GeminiConfiguration& configuration) {
  if (configuration.configFileProblem.empty()) return "";
  return " (" + configuration.configFile.string() +
         " was not used: " + configuration.configFileProblem + ".)";
}

// The base URL without a trailing "/"; nothing when it is not https (or plain
// http to this machine), or carries a query, fragment or user information.
std::optional<std::string> checkedBaseURL(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  // Trailing slashes are already stripped, so a base ending in two slashes loses both; a query,
  // fragment, user information or whitespace rejects the whole address.
  if (url.find_first_of("?#@ \t\r\n") != std::string::npos) return std::nullopt;
  if (!isSecureOrLoopbackURL(url)) return std::nullopt;
  return url;
}

std::optional<Error> imageProblem(const std::vector<ModelContent>& contents) {
  for (const auto& content : contents) {
    for (const auto& part : content.parts) {
      const auto* data = std::get_if<InlineDataPart>(&part);
      if (!data) continue;
      // Example: "image/png" has its slash at 5, neither first nor last, and only allowed
      // characters, so it passes; "/png", "image/" and "png" do not.
      auto slash = data->mimeType.find('/');
      bool typeOk = slash != std::string::npos && slash > 0 && slash + 1 < data->mimeType.size() &&
                    onlyCharacters(data->mimeType, "/.+-");
      if (!typeOk) {
        return Error::described(kModelServiceErrorDomain, kImageEncodingCode,
                                "the MIME type \"" + data->mimeType + "\" is not valid.");
      }
      // Returns at the first bad part, checking the type before the data, so only one problem is
      // reported.
      if (data->data.empty()) {
        return Error::described(kModelServiceErrorDomain, kImageEncodingCode,
                                "the image has no data.");
      }
    }
  }
  return std::nullopt;
}

// Every text the service sent, with the secrets blanked out: a server may
// echo a key anywhere, and these texts are shown and logged.
void redactServerTexts(GenerateContentResponse& answer, const std::vector<std::string>& secrets) {
  auto clean = [&](std::optional<std::string>& text) {
    if (text) *text = redactingSecrets(*text, secrets);
  };
  for (auto& candidate : answer.candidates) {
    clean(candidate.finishReason);
    for (auto& part : candidate.content.parts) {
      // Inline data parts are left as they are; text parts are redacted, thought parts included.
      if (auto* text = std::get_if<TextPart>(&part))
        text->text = redactingSecrets(text->text, secrets);
    }
  }
  if (answer.promptFeedback) {
    clean(answer.promptFeedback->blockReason);
    clean(answer.promptFeedback->blockReasonMessage);
  }
}

// Checks the chosen backend's credentials and adds the header that carries
// them; the service's base address, or why the request cannot be made.
std::variant<std::string, Error> authorize(HttpRequest& request,
                                           const GeminiConfiguration& configuration,
                                           const ModelBackend& backend) {
  std::string base = configuration.baseURL;
  // Each branch returns before adding its header when a credential is missing or malformed.
  if (backend.kind == ModelBackend::Kind::googleAI) {
    if (configuration.apiKey.empty()) {
      return Error::described(
          kModelServiceErrorDomain, kMissingCredentialsCode,
          "No API key for the model service. Set TEZMO_GEMINI_API_KEY, or \"gemini_api_key\" in " +
              configuration.configFile.string() + "." + fileNote(configuration));
    }
    if (!sendableInHeader(configuration.apiKey)) {
      return configurationError("The API key holds characters that cannot be sent.");
    }
    // A configured base URL replaces the default host for either backend; makeRequest checks it
    // afterwards.
    if (base.empty()) base = "https://generativelanguage.googleapis.com";
    request.headers.emplace_back("x-goog-api-key", configuration.apiKey);
  } else {
    if (configuration.vertexProject.empty() || configuration.vertexToken.empty()) {
      return Error::described(kModelServiceErrorDomain, kMissingCredentialsCode,
                              "No Vertex AI project or access token. Set TEZMO_VERTEX_PROJECT and "
                              "TEZMO_VERTEX_TOKEN, or \"vertex_project\" and \"vertex_token\" in " +
                                  configuration.configFile.string() + "." +
                                  fileNote(configuration));
    }
    // Project and location go into the URL, so they are held to letters, digits and a few
    // separators; a location with a slash, for example, is refused.
    if (!onlyCharacters(configuration.vertexProject, ".:-_") ||
        !onlyCharacters(backend.location, "-")) {
      return configurationError("The Vertex AI project or location is not valid.");
    }
    if (!sendableInHeader(configuration.vertexToken)) {
      return configurationError("The access token holds characters that cannot be sent.");
    }
    if (base.empty()) base = "https://" + backend.location + "-aiplatform.googleapis.com";
    request.headers.emplace_back("Authorization", "Bearer " + configuration.vertexToken);
  }
  return base;
}

}  // namespace

GenerativeModel::GenerativeModel(std::string modelName, ModelBackend backend,
                                 GenerationConfig generationConfig,
                                 std::vector<SafetySetting> safetySettings,
                                 std::optional<ModelContent> systemInstruction,
                                 RequestOptions requestOptions, GeminiConfiguration configuration,
                                 std::shared_ptr<HttpClient> http)
    : modelName_(std::move(modelName)),
      backend_(std::move(backend)),
      generationConfig_(generationConfig),
      safetySettings_(std::move(safetySettings)),
      systemInstruction_(std::move(systemInstruction)),
      requestOptions_(requestOptions),
      configuration_(std::move(configuration)),
      http_(std::move(http)) {}

// Both credentials are blanked out of whatever the service sends back, whichever backend is in
// use.
std::vector<std::string> GenerativeModel::secrets() const {
  return {configuration_.apiKey, configuration_.vertexToken};
}

std::variant<HttpRequest, GenerateContentError> GenerativeModel::makeRequest(
    const std::vector<ModelContent>& contents) const {
  auto internal = [](Error error) { return GenerateContentError::internal(std::move(error)); };
  // The model name becomes part of the URL path, so it is held to a plain form.
  if (!onlyCharacters(modelName_, "._-")) {
    return internal(
        configurationError("The model name \"" + modelName_ +
                           "\" is not valid: use letters, digits, \".\", \"-\" and \"_\"."));
  }
  // Images are checked before credentials, so a bad image is reported as promptImageContentError
  // even when no key is configured.
  if (auto problem = imageProblem(contents)) {
    return GenerateContentError::promptImageContent(*problem);
  }
  HttpRequest request;
  request.method = "POST";
  request.timeoutSeconds = requestOptions_.timeoutSeconds;
  request.maxResponseBytes = kMaxAnswerBytes;
  request.headers.emplace_back("Content-Type", "application/json");
  auto authorized = authorize(request, configuration_, backend_);
  if (auto* error = std::get_if<Error>(&authorized)) return internal(std::move(*error));
  const std::string& base = std::get<std::string>(authorized);
  // The base is checked only after authorize, so a custom plain-http base pointing at another
  // machine is refused even with valid credentials.
  auto checked = checkedBaseURL(base);
  if (!checked) {
    return internal(configurationError(
        "The model service address must be an https URL (plain http only to this machine)."));
  }
  if (backend_.kind == ModelBackend::Kind::googleAI) {
    request.url = *checked + "/v1beta/models/" + modelName_ + ":generateContent";
  } else {
    request.url = *checked + "/v1/projects/" + configuration_.vertexProject + "/locations/" +
                  backend_.location + "/publishers/google/models/" + modelName_ +
                  ":generateContent";
  }
  request.body = encodeGenerateContentRequest(contents, generationConfig_, safetySettings_,
                                              systemInstruction_);
  return request;
}

void GenerativeModel::generateContent(std::vector<ModelContent> contents, CancellationToken token,
                                      Callback callback) const {
  // A failure found before sending reaches the callback on the calling thread before this returns;
  // a sent request's result arrives through the HttpClient's callback.
  auto request = makeRequest(contents);
  if (auto* error = std::get_if<GenerateContentError>(&request)) {
    callback(std::move(*error));
    return;
  }
  http_->send(std::move(std::get<HttpRequest>(request)), std::move(token),
              [callback = std::move(callback), secrets = secrets()](HttpResult result) {
                callback(interpretGenerateContentResult(result, secrets));
              });
}

Task GenerativeModel::generateContent(std::vector<ModelContent> contents, Callback onMain) const {
  Task task;
  generateContent(std::move(contents), task.token(),
                  [task, onMain = std::move(onMain)](Result result) mutable {
                    MainQueue::shared().async(
                        [onMain = std::move(onMain), result = std::move(result)]() mutable {
                          onMain(std::move(result));
                        });
                    // Called right after the hop is queued, so the task can be marked finished
                    // before onMain has run.
                    task.markFinished();
                  });
  return task;
}

GenerativeModel::Result interpretGenerateContentResult(const HttpResult& result,
                                                       const std::vector<std::string>& secrets) {
  if (const auto* error = std::get_if<Error>(&result)) {
    // Transport failures, cancellation included, keep their redacted Error as the underlying
    // error.
    return GenerateContentError::internal(redactingSecrets(*error, secrets));
  }
  const auto& response = std::get<HttpResponse>(result);
  // Any status outside 200 to 299 becomes an internal error built from the status and the body.
  if (response.status < 200 || response.status > 299) {
    return GenerateContentError::internal(
        serviceStatusError(response.status, response.body, secrets));
  }
  GenerateContentResponse answer;
  try {
    answer = parseGenerateContentResponse(response.body);
  } catch (const Error& error) {
    return GenerateContentError::internal(error);
  }
  redactServerTexts(answer, secrets);
  // A block reason wins even when candidates exist, and an empty candidate list is treated as
  // blocked too.
  if ((answer.promptFeedback && answer.promptFeedback->blockReason) || answer.candidates.empty()) {
    return GenerateContentError::promptBlocked(std::move(answer));
  }
  // A missing finish reason counts as STOP. "STOP" returns the answer. "MAX_TOKENS" returns it
  // when some visible text arrived, and is otherwise an early stop. "SAFETY" is always an early
  // stop.
  std::string reason = answer.candidates.front().finishReason.value_or("STOP");
  bool normalStop = reason == "STOP" || reason == "FINISH_REASON_UNSPECIFIED";
  bool partialAnswer = reason == "MAX_TOKENS" && answer.text().has_value();
  if (!normalStop && !partialAnswer) {
    return GenerateContentError::responseStoppedEarly(std::move(reason), std::move(answer));
  }
  return answer;
}

}  // namespace tz
