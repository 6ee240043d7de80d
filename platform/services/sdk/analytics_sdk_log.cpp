#include "services/sdk/analytics_sdk_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <system_error>

#include "foundation/data_root.h"
#include "foundation/date.h"

namespace tz {
namespace {

// Writes all of `text` with as few write calls as the kernel allows; with
// O_APPEND every call lands at the end of the file.
bool appendToFile(const std::filesystem::path& file, const std::string& text) {
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const char* data = text.data();
  std::size_t left = text.size();
  bool ok = true;
  while (left > 0) {
    ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  if (::close(fd) != 0) ok = false;
  return ok;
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
  if (!error && size > 0 && size + text.size() > sizeLimit_) {
    auto previous = file;
    previous += ".1";
    std::filesystem::rename(file, previous, error);
  }
  return appendToFile(file, text);
}

std::filesystem::path AnalyticsSdkLog::path() const { return pathProvider_(); }

std::vector<nlohmann::json> AnalyticsSdkLog::entries() const {
  std::vector<nlohmann::json> result;
  std::lock_guard lock(*mutex_);
  std::ifstream in(pathProvider_());
  std::string text;
  while (std::getline(in, text)) {
    auto value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_object()) result.push_back(std::move(value));
  }
  return result;
}

}  // namespace tz
