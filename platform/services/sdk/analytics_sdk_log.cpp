#include "services/sdk/analytics_sdk_log.h"

#include <fstream>
#include <system_error>

#include "foundation/data_root.h"
#include "foundation/date.h"
#include "foundation/error.h"
#include "foundation/file_manager.h"
#include "foundation/json.h"

namespace tz {
namespace {

// Appends with as few write calls as the kernel allows; with O_APPEND every call lands at
// the end of the file. The file is never reached through a link.
bool appendToFile(const std::filesystem::path& file, const std::string& text) {
  try {
    FileManager::createDirectory(file.parent_path());
    FileManager::append(file, dataFromString(text));
    return true;
  } catch (const Error&) {
    return false;
  }
}

// Moves a full log to "<name>.1", replacing the one before.
void rotate(const std::filesystem::path& file) {
  auto previous = file;
  previous += ".1";
  try {
    if (FileManager::fileExists(previous)) FileManager::removeItem(previous);
    FileManager::moveItem(file, previous);
  } catch (const Error&) {
    // The log goes on growing in the current file.
  }
}

}  // namespace

AnalyticsSdkLog::AnalyticsSdkLog(std::filesystem::path file, std::uintmax_t sizeLimit)
    : pathProvider_([file = std::move(file)] { return file; }), sizeLimit_(sizeLimit) {}

AnalyticsSdkLog::AnalyticsSdkLog(PathProvider pathProvider, std::uintmax_t sizeLimit)
    : pathProvider_(std::move(pathProvider)), sizeLimit_(sizeLimit) {}

AnalyticsSdkLog AnalyticsSdkLog::inDataFolder(std::string fileName) {
  return AnalyticsSdkLog(PathProvider(
      [fileName = std::move(fileName)] { return dataRoot() / "sdk-logs" / fileName; }));
}

bool AnalyticsSdkLog::append(std::string_view operation, std::string_view name,
                             const Parameters& parameters, bool configured,
                             const nlohmann::json& extra) {
  nlohmann::json line = extra.is_object() ? extra : nlohmann::json::object();
  line["operation"] = operation;
  line["name"] = name;
  line["parameters"] = parameters;
  line["configured"] = configured;
  line["time"] = Date::now().timeIntervalSinceReferenceDate();
  // Invalid UTF-8 from a caller is replaced rather than thrown on.
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::lock_guard lock(*mutex_);
  auto file = pathProvider_();
  std::error_code error;
  auto size = std::filesystem::file_size(file, error);
  if (!error && size > 0 && size + text.size() > sizeLimit_) rotate(file);
  return appendToFile(file, text);
}

std::filesystem::path AnalyticsSdkLog::path() const { return pathProvider_(); }

std::vector<nlohmann::json> AnalyticsSdkLog::entries() const {
  std::vector<nlohmann::json> result;
  std::lock_guard lock(*mutex_);
  std::ifstream in(pathProvider_());
  std::string text;
  while (std::getline(in, text)) {
    auto value = parseJsonIfValid(text);
    if (value && value->is_object()) result.push_back(std::move(*value));
  }
  return result;
}

}  // namespace tz
