#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "services/http/http_client.h"
#include "services/remote_config/remote_config_value.h"

namespace tz {

enum class RemoteConfigFetchStatus { noFetchYet, success, failure };

enum class RemoteConfigFetchAndActivateStatus {
  successFetchedFromRemote,
  successUsingPreFetchedData,
  error,
};

struct RemoteConfigSettings {
  // A fetch within this many seconds of the last successful one is answered
  // from the values at hand without contacting the source.
  double minimumFetchInterval = 12 * 60 * 60;
  double fetchTimeout = 60;
};

struct RemoteConfigOptions {
  // https URL, plain http to this machine, or a file URL; empty means no
  // source: nothing is ever fetched and the values stay empty.
  std::string sourceURL;
  // Where activated values are kept across launches; empty keeps nothing.
  std::filesystem::path cacheFile;
  // A larger document fails the fetch.
  std::size_t maxDocumentBytes = 1024 * 1024;
  // Seconds on a wall clock; the system clock when empty.
  std::function<double()> clock;
  std::shared_ptr<HttpClient> http;

  // Source from $TEZMO_REMOTE_CONFIG_URL, else "remote_config_url" in
  // "<data root>/config.json"; cache "<data root>/remote_config.json".
  static RemoteConfigOptions fromEnvironment();
};

// The remote configuration: a flat JSON object of keys fetched from the
// source. Fetched values become the activated values at once, and are written
// (atomically) to the cache file, so a later launch starts from them: it then
// reports a successful earlier fetch before fetching again itself. A failed
// fetch keeps the activated values. Thread-safe.
class RemoteConfig {
 public:
  using Completion = std::function<void(RemoteConfigFetchAndActivateStatus, std::optional<Error>)>;

  static constexpr const char* kErrorDomain = "RemoteConfig";
  enum ErrorCode : std::int64_t {
    noSource = 1,
    unsupportedSource = 2,
    httpStatus = 3,
    notAnObject = 4,
    tooLarge = 5,
    unreadableFile = 6,
  };

  explicit RemoteConfig(RemoteConfigOptions options);
  ~RemoteConfig();
  RemoteConfig(const RemoteConfig&) = delete;
  RemoteConfig& operator=(const RemoteConfig&) = delete;

  // The process-wide instance over RemoteConfigOptions::fromEnvironment().
  static std::shared_ptr<RemoteConfig> shared();

  void setConfigSettings(RemoteConfigSettings settings);
  RemoteConfigSettings configSettings() const;

  // Fetches (unless the minimum interval says the values at hand do) and
  // activates. `completion` runs once, on a worker thread, or on the calling
  // thread when nothing is fetched. Calls made while a fetch runs share it.
  void fetchAndActivate(Completion completion);

  RemoteConfigFetchStatus lastFetchStatus() const;
  // Seconds on the clock of the last successful fetch; nothing before one.
  std::optional<double> lastFetchTime() const;
  // The activated keys, sorted.
  std::vector<std::string> allKeys() const;
  // The activated value; an empty one for an unknown key.
  RemoteConfigValue configValue(const std::string& key) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace tz
