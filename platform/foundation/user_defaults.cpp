#include "foundation/user_defaults.h"

#include <cstdio>

#include "foundation/data_root.h"
#include "foundation/file_manager.h"

namespace tz {
namespace fs = std::filesystem;

namespace {

constexpr int kFormatVersion = 1;

std::mutex standardMutex;
std::shared_ptr<UserDefaults> standardInstance;

fs::path unusedCorruptName(const fs::path& file) {
  fs::path candidate = file.string() + ".corrupt";
  for (int n = 1; FileManager::fileExists(candidate); ++n) {
    candidate = file.string() + ".corrupt." + std::to_string(n);
  }
  return candidate;
}

}  // namespace

UserDefaults::UserDefaults(fs::path file) : file_(std::move(file)) { load(); }

std::shared_ptr<UserDefaults> UserDefaults::inMemory() {
  return std::shared_ptr<UserDefaults>(new UserDefaults());
}

std::shared_ptr<UserDefaults> UserDefaults::standard() {
  std::lock_guard lock(standardMutex);
  if (!standardInstance) {
    standardInstance = std::make_shared<UserDefaults>(dataRoot() / "defaults.json");
  }
  return standardInstance;
}

void UserDefaults::setStandard(std::shared_ptr<UserDefaults> defaults) {
  std::lock_guard lock(standardMutex);
  standardInstance = std::move(defaults);
}

void UserDefaults::load() {
  auto bytes = FileManager::contents(*file_);
  if (!bytes) return;  // nothing stored yet
  try {
    Json json = parseJson(*bytes);
    if (!json.is_object() || !json.contains("values") || !json["values"].is_object()) {
      throwJsonDecodingError("Expected an object with \u201cvalues\u201d.");
    }
    PropertyListDictionary values;
    for (const auto& [key, item] : json["values"].items()) {
      values.emplace(key, propertyListValueFromTaggedJson(item));
    }
    values_ = std::move(values);
  } catch (const Error& error) {
    const fs::path aside = unusedCorruptName(*file_);
    std::fprintf(stderr, "UserDefaults: %s is unreadable (%s); moved to %s\n", file_->c_str(),
                 error.localizedDescription().c_str(), aside.c_str());
    try {
      FileManager::moveItem(*file_, aside);
    } catch (const Error& moveError) {
      // Never write over a file that could not be kept aside.
      lastWriteError_ = moveError;
      writesBlocked_ = true;
    }
  }
}

void UserDefaults::persistLocked() {
  if (!file_ || writesBlocked_) return;
  Json values = Json::object();
  for (const auto& [key, value] : values_) values[key] = taggedJson(value);
  Json document{{"version", kFormatVersion}, {"values", std::move(values)}};
  try {
    if (file_->has_parent_path()) FileManager::createDirectory(file_->parent_path());
    FileManager::writeAtomically(*file_, jsonData(document));
    lastWriteError_.reset();
  } catch (const Error& error) {
    lastWriteError_ = error;
    std::fprintf(stderr, "UserDefaults: %s\n", error.localizedDescription().c_str());
  }
}

std::optional<PropertyListValue> UserDefaults::object(const std::string& key) const {
  std::lock_guard lock(mutex_);
  if (auto it = values_.find(key); it != values_.end()) return it->second;
  return std::nullopt;
}

template <typename T>
std::optional<T> UserDefaults::typed(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  if (const T* value = it->second.get<T>()) return *value;
  return std::nullopt;
}

std::optional<std::string> UserDefaults::string(const std::string& key) const {
  return typed<std::string>(key);
}
std::optional<bool> UserDefaults::boolean(const std::string& key) const { return typed<bool>(key); }
std::optional<std::int64_t> UserDefaults::integer(const std::string& key) const {
  return typed<std::int64_t>(key);
}
std::optional<double> UserDefaults::doubleValue(const std::string& key) const {
  if (auto integral = typed<std::int64_t>(key)) return static_cast<double>(*integral);
  return typed<double>(key);
}
std::optional<Data> UserDefaults::data(const std::string& key) const { return typed<Data>(key); }
std::optional<Date> UserDefaults::date(const std::string& key) const { return typed<Date>(key); }
std::optional<PropertyListArray> UserDefaults::array(const std::string& key) const {
  return typed<PropertyListArray>(key);
}
std::optional<PropertyListDictionary> UserDefaults::dictionary(const std::string& key) const {
  return typed<PropertyListDictionary>(key);
}

void UserDefaults::set(const std::string& key, PropertyListValue value) {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  // The same value again changes nothing on disk, unless a write is owed.
  if (it != values_.end() && it->second == value && !lastWriteError_) return;
  values_.insert_or_assign(key, std::move(value));
  persistLocked();
}

void UserDefaults::remove(const std::string& key) {
  std::lock_guard lock(mutex_);
  if (values_.erase(key) == 0) return;
  persistLocked();
}

PropertyListDictionary UserDefaults::dictionaryRepresentation() const {
  std::lock_guard lock(mutex_);
  return values_;
}

std::optional<Error> UserDefaults::lastWriteError() const {
  std::lock_guard lock(mutex_);
  return lastWriteError_;
}

}  // namespace tz
