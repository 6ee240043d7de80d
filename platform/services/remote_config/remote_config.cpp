/*
 * Fetches a JSON object from an https, loopback http or file source, makes it the active
 * configuration and caches it for the next launch. Mutable data lives in a shared State behind one
 * mutex. fetchAndActivate queues the caller's completion and, when no transfer is running, starts
 * either a file read on the worker pool or an HTTP request. Both paths end in State::finish, which
 * stores the result, writes the cache and runs every queued completion.
 */
#include "services/remote_config/remote_config.h"

#include <chrono>
#include <mutex>
#include <variant>

#include "dispatch/task.h"
#include "dispatch/worker_pool.h"
#include "foundation/data_root.h"
#include "foundation/file_manager.h"
#include "foundation/kept_aside.h"
#include "foundation/process_info.h"
#include "foundation/url.h"
#include "services/http/url_policy.h"

namespace tz {
namespace {

using Document = std::variant<Json, Error>;

double systemSeconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

Error remoteConfigError(RemoteConfig::ErrorCode code, std::string description) {
  return Error::described(RemoteConfig::kErrorDomain, code, std::move(description));
}

// Valid JSON of another kind, such as an array, fails with notAnObject just as unparsable text
// does.
Document documentFromText(std::string_view text) {
  std::optional<Json> json = parseJsonIfValid(text);
  if (!json || !json->is_object()) {
    return remoteConfigError(RemoteConfig::notAnObject,
                             "The remote configuration is not a JSON object.");
  }
  return std::move(*json);
}

Document readFileDocument(const std::string& url, std::size_t maxBytes) {
  auto parsed = URL::parse(url);
  std::filesystem::path path = parsed ? parsed->path() : std::string();
  std::error_code error;
  auto size = std::filesystem::file_size(path, error);
  if (error) {
    return remoteConfigError(RemoteConfig::unreadableFile,
                             "The remote configuration file could not be read.");
  }
  // Checked before reading so an oversized file is never loaded; with the default limit, a
  // 1048577-byte file fails with tooLarge.
  if (size > maxBytes) {
    return remoteConfigError(RemoteConfig::tooLarge,
                             "The remote configuration is larger than allowed.");
  }
  auto data = FileManager::contents(path);
  // Checked again because the file may have grown since file_size.
  if (!data || data->size() > maxBytes) {
    return remoteConfigError(RemoteConfig::unreadableFile,
                             "The remote configuration file could not be read.");
  }
  return documentFromText(
      std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
}

Document documentFromHttp(const HttpResult& result) {
  const auto* response = std::get_if<HttpResponse>(&result);
  if (!response) {
    const Error& error = std::get<Error>(result);
    // The client's size-limit failure becomes tooLarge here; other transport errors, cancellation
    // included, pass through unchanged.
    if (error.code() == URLError::dataLengthExceedsMaximum) {
      return remoteConfigError(RemoteConfig::tooLarge,
                               "The remote configuration is larger than allowed.");
    }
    return error;
  }
  long status = response->status;
  // Any non-2xx status fails; e.g. 304 gives a description ending "HTTP 304."
  if (status < 200 || status > 299) {
    return remoteConfigError(
        RemoteConfig::httpStatus,
        "The remote configuration source answered with HTTP " + std::to_string(status) + ".");
  }
  return documentFromText(response->body);
}

// The cache holds the activated document one level down, under "values", so
// it is read with one level more than a document may have: every document
// that was accepted stays readable from the cache.
constexpr std::size_t kCacheEnvelopeDepth = 1;

// A cache that does not decode is kept aside, never overwritten.
void keepCacheAside(const std::filesystem::path& file) {
  try {
    keepAside(file);
  } catch (const Error&) {
    // Left where it is; a later fetch replaces it only atomically.
  }
}

}  // namespace

// Shared with the callbacks of running fetches, so a result arriving after the RemoteConfig is
// gone still has state to write into. The fields from mutex down are guarded by it.
struct RemoteConfig::State {
  RemoteConfigOptions options;
  Task transfers;  // cancelled when the RemoteConfig goes

  mutable std::mutex mutex;
  RemoteConfigSettings settings;
  Json activated = Json::object();
  RemoteConfigFetchStatus status = RemoteConfigFetchStatus::noFetchYet;
  std::optional<double> lastFetchTime;
  bool fetching = false;
  std::vector<Completion> waiting;

  double now() const { return options.clock ? options.clock() : systemSeconds(); }

  // Values from an earlier launch count as a successful fetch, but only when
  // they came from the source configured now.
  void loadCache() {
    if (options.cacheFile.empty() || options.sourceURL.empty()) return;
    auto data = FileManager::contents(options.cacheFile);
    if (!data) return;
    std::optional<Json> parsed = parseJsonIfValid(*data, kMaxJsonDepth + kCacheEnvelopeDepth);
    if (!parsed || !parsed->is_object()) {
      // Only undecodable data is moved aside; a cache for another source or with missing fields
      // stays until a successful fetch rewrites it.
      keepCacheAside(options.cacheFile);
      return;
    }
    Json& cache = *parsed;
    auto source = cache.find("source");
    auto time = cache.find("fetchTime");
    auto values = cache.find("values");
    // The stored source must match the configured URL exactly, so a changed source starts with no
    // values.
    if (source == cache.end() || *source != options.sourceURL || time == cache.end() ||
        !time->is_number() || values == cache.end() || !values->is_object()) {
      return;
    }
    activated = std::move(*values);
    lastFetchTime = time->get<double>();
    // Counting the cache as a success lets the interval check skip this launch's first network
    // fetch.
    status = RemoteConfigFetchStatus::success;
  }

  // Called with the mutex held.
  void writeCache() const {
    if (options.cacheFile.empty()) return;
    // lastFetchTime is set here because finish assigns it just before the call.
    Json cache = {
        {"source", options.sourceURL}, {"fetchTime", *lastFetchTime}, {"values", activated}};
    try {
      auto parent = options.cacheFile.parent_path();
      if (!parent.empty()) FileManager::createDirectory(parent);
      FileManager::writeAtomically(options.cacheFile, jsonData(cache));
    } catch (const std::exception&) {
      // The values are active for this launch; the next one fetches again.
    }
  }

  void finish(Document document) {
    std::vector<Completion> completions;
    std::optional<Error> error;
    {
      // Results are stored under the lock, but completions are swapped out and run after it is
      // released, so a completion may call back in, even start a new fetch, without deadlocking.
      std::lock_guard lock(mutex);
      if (auto* json = std::get_if<Json>(&document)) {
        activated = std::move(*json);
        lastFetchTime = now();
        status = RemoteConfigFetchStatus::success;
        writeCache();
      } else {
        error = std::get<Error>(document);
        // A failure keeps the activated values and lastFetchTime, so the interval still counts
        // from the last success.
        status = RemoteConfigFetchStatus::failure;
      }
      completions.swap(waiting);
      // Cleared together with the swap, so a later caller starts a fresh transfer instead of
      // joining a list nobody will run.
      fetching = false;
    }
    auto outcome = error ? RemoteConfigFetchAndActivateStatus::error
                         : RemoteConfigFetchAndActivateStatus::successFetchedFromRemote;
    for (auto& completion : completions) completion(outcome, error);
  }
};

RemoteConfigOptions RemoteConfigOptions::fromEnvironment() {
  RemoteConfigOptions options;
  // A non-empty environment variable wins; a missing, invalid or non-string config.json entry
  // leaves the source empty.
  if (auto url = ProcessInfo::environment("TEZMO_REMOTE_CONFIG_URL"); url && !url->empty()) {
    options.sourceURL = *url;
  } else if (auto data = FileManager::contents(dataRoot() / "config.json")) {
    std::optional<Json> config = parseJsonIfValid(*data);
    if (config && config->is_object()) {
      if (auto it = config->find("remote_config_url"); it != config->end() && it->is_string()) {
        options.sourceURL = it->get<std::string>();
      }
    }
  }
  options.cacheFile = dataRoot() / "remote_config.json";
  options.http = HttpClient::shared();
  return options;
}

RemoteConfig::RemoteConfig(RemoteConfigOptions options) : state_(std::make_shared<State>()) {
  if (!options.http) options.http = HttpClient::shared();
  state_->options = std::move(options);
  // Runs before the object can be shared with another thread, so no lock is taken.
  state_->loadCache();
}

// A running HTTP transfer is aborted and its completion reaches finish with the cancellation
// error.
RemoteConfig::~RemoteConfig() { state_->transfers.cancel(); }

std::shared_ptr<RemoteConfig> RemoteConfig::shared() {
  static std::shared_ptr<RemoteConfig> instance =
      std::make_shared<RemoteConfig>(RemoteConfigOptions::fromEnvironment());
  return instance;
}

void RemoteConfig::setConfigSettings(RemoteConfigSettings settings) {
  std::lock_guard lock(state_->mutex);
  state_->settings = settings;
}

RemoteConfigSettings RemoteConfig::configSettings() const {
  std::lock_guard lock(state_->mutex);
  return state_->settings;
}

void RemoteConfig::fetchAndActivate(Completion completion) {
  const std::string& source = state_->options.sourceURL;
  // Early failures answer on the calling thread and leave status, values and the waiting list
  // untouched.
  if (source.empty()) {
    completion(RemoteConfigFetchAndActivateStatus::error,
               remoteConfigError(noSource, "No remote configuration source is configured."));
    return;
  }
  // A file URL skips the policy check; any other source must be https or loopback http.
  bool isFile = source.starts_with("file:");
  if (!isFile && !isSecureOrLoopbackURL(source)) {
    completion(RemoteConfigFetchAndActivateStatus::error,
               remoteConfigError(unsupportedSource,
                                 "The remote configuration source must be an https or file URL."));
    return;
  }
  double timeout;
  {
    std::unique_lock lock(state_->mutex);
    const auto& last = state_->lastFetchTime;
    // E.g. with the default 43200-second interval, a call 3600 seconds after the last success is
    // answered from the values at hand without contacting the source.
    if (last && state_->now() - *last < state_->settings.minimumFetchInterval) {
      lock.unlock();
      completion(RemoteConfigFetchAndActivateStatus::successUsingPreFetchedData, std::nullopt);
      return;
    }
    // Queued before the fetching check, so a caller joining a running fetch is answered by that
    // fetch's finish.
    state_->waiting.push_back(std::move(completion));
    if (state_->fetching) return;
    state_->fetching = true;
    // Copied under the lock, so a later setConfigSettings does not change a transfer already
    // started.
    timeout = state_->settings.fetchTimeout;
  }
  auto state = state_;
  if (isFile) {
    WorkerPool::shared().async([state] {
      state->finish(readFileDocument(state->options.sourceURL, state->options.maxDocumentBytes));
    });
    return;
  }
  HttpRequest request;
  request.url = source;
  request.headers = {{"Accept", "application/json"}};
  request.timeoutSeconds = timeout;
  request.maxResponseBytes = state_->options.maxDocumentBytes;
  state_->options.http->send(
      std::move(request), state_->transfers.token(),
      [state](const HttpResult& result) { state->finish(documentFromHttp(result)); });
}

RemoteConfigFetchStatus RemoteConfig::lastFetchStatus() const {
  std::lock_guard lock(state_->mutex);
  return state_->status;
}

std::optional<double> RemoteConfig::lastFetchTime() const {
  std::lock_guard lock(state_->mutex);
  return state_->lastFetchTime;
}

std::vector<std::string> RemoteConfig::allKeys() const {
  std::lock_guard lock(state_->mutex);
  std::vector<std::string> keys;
  for (const auto& [key, value] : state_->activated.items()) keys.push_back(key);
  return keys;
}

RemoteConfigValue RemoteConfig::configValue(const std::string& key) const {
  std::lock_guard lock(state_->mutex);
  auto it = state_->activated.find(key);
  // An unknown key gives a default value: empty text and no JSON form.
  if (it == state_->activated.end()) return {};
  return RemoteConfigValue::fromDocumentValue(*it);
}

}  // namespace tz
