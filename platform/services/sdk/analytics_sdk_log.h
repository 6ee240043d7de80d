#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

// The record of one outside SDK: one JSON object per call, one call per line,
// appended to a file. Every line holds "operation", "name", "parameters" (an
// object of strings), "configured" (whether the SDK was set up when called)
// and "time" (seconds since 2001-01-01 00:00 UTC), plus any extra fields of
// the call. Safe to use from any thread; a line is written with one append,
// so lines never interleave. A file that has grown past its size limit is
// moved to "<name>.1" (replacing the one before) and a new file is begun.
class AnalyticsSdkLog {
 public:
  using Parameters = std::map<std::string, std::string>;
  using PathProvider = std::function<std::filesystem::path()>;

  static constexpr std::uintmax_t kDefaultSizeLimit = 4 * 1024 * 1024;

  // A log at a fixed file.
  explicit AnalyticsSdkLog(std::filesystem::path file,
                           std::uintmax_t sizeLimit = kDefaultSizeLimit);
  // A log whose file is asked for at every call (the app's data folder may be
  // moved by tests).
  explicit AnalyticsSdkLog(PathProvider pathProvider, std::uintmax_t sizeLimit = kDefaultSizeLimit);

  // The file named `fileName` in the "sdk-logs" folder of the app's data folder.
  static AnalyticsSdkLog inDataFolder(std::string fileName);

  // Appends one line; false when it could not be written (the SDKs go on).
  bool append(std::string_view operation, std::string_view name, const Parameters& parameters,
              bool configured, const nlohmann::json& extra = nlohmann::json::object());

  std::filesystem::path path() const;

  // The lines of the current file, decoded; lines that are no JSON object
  // are skipped.
  std::vector<nlohmann::json> entries() const;

 private:
  PathProvider pathProvider_;
  std::uintmax_t sizeLimit_;
  // Copies of a log share its lock.
  std::shared_ptr<std::mutex> mutex_ = std::make_shared<std::mutex>();
};

}  // namespace tz
