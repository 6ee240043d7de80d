/*
 * Finds translated UI text. The user's languages come from the locale environment variables. Each
 * lookup walks those languages through JSON string tables, which are read from
 * strings/<language>/<table>.json on first request and cached for the object's life. The text
 * found, or the English fallback, then has only "%%" collapsed.
 */
#include "app/resources/localized_string.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/resources/resource_folder.h"

namespace tz {

namespace {

// Only letters, digits, "_" and "-" pass, so a language or table name can never hold a path
// separator or a dot.
bool isPlainLanguageName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Keeps the first occurrence, so earlier and more wanted languages hold their place.
void addUnique(std::vector<std::string>& list, const std::string& value) {
  for (const auto& existing : list) {
    if (existing == value) return;
  }
  list.push_back(value);
}

// "de_DE.UTF-8@euro" -> {"de_DE", "de"}; nothing for "C", "POSIX" or odd text.
void addLocaleLanguages(std::vector<std::string>& list, std::string_view locale) {
  std::string_view name = locale.substr(0, locale.find_first_of(".@"));
  if (name == "C" || name == "POSIX" || !isPlainLanguageName(name)) return;
  addUnique(list, std::string(name));
  std::size_t separator = name.find_first_of("_-");
  // separator > 0 skips adding an empty base for text such as "_DE".
  if (separator != std::string_view::npos && separator > 0) {
    addUnique(list, std::string(name.substr(0, separator)));
  }
}

}  // namespace

StringTables::StringTables(std::filesystem::path resourceFolder, std::vector<std::string> languages)
    : folder_(std::move(resourceFolder)), languages_(std::move(languages)) {}

std::string StringTables::lookup(std::string_view table, std::string_view key,
                                 std::string_view englishFallback) const {
  for (const auto& language : languages_) {
    const Table& entries = this->table(language, table);
    auto found = entries.find(key);
    // The first language whose table has the key wins, and later languages are not read for this
    // lookup.
    if (found != entries.end()) return formatWithoutArguments(found->second);
  }
  return formatWithoutArguments(englishFallback);
}

const StringTables::Table& StringTables::table(const std::string& language,
                                               std::string_view name) const {
  // The lock covers only the cache lookup and the load; a table is never modified once it is
  // cached.
  std::lock_guard lock(mutex_);
  // For plain names neither part can contain "/", so "de" and "Main" give "de/Main" and different
  // pairs give different keys.
  std::string cacheKey = language + "/" + std::string(name);
  auto cached = tables_.find(cacheKey);
  if (cached != tables_.end()) return *cached->second;

  auto entries = std::make_unique<Table>();
  if (isPlainLanguageName(language) && isPlainLanguageName(name)) {
    std::ifstream input(folder_ / "strings" / language / (std::string(name) + ".json"),
                        std::ios::binary);
    if (input) {
      // With exceptions off, malformed JSON yields a discarded value, which is not an object, so
      // the table stays empty; values that are not strings are skipped.
      nlohmann::json json = nlohmann::json::parse(input, nullptr, /*allow_exceptions=*/false);
      if (json.is_object()) {
        for (const auto& [key, value] : json.items()) {
          if (value.is_string()) entries->emplace(key, value.get<std::string>());
        }
      }
    }
  }
  // A missing or bad table is cached empty too, so its file is not read again.
  return *tables_.emplace(cacheKey, std::move(entries)).first->second;
}

std::string formatWithoutArguments(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    result.push_back(text[i]);
    // For "100%%", the first "%" is pushed and the second is skipped; a lone trailing "%", or
    // "%d", is copied unchanged.
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
  }
  return result;
}

std::vector<std::string> preferredLanguages(const std::vector<std::optional<std::string>>& values) {
  std::vector<std::string> languages;
  for (std::size_t index = 0; index < values.size(); ++index) {
    if (!values[index] || values[index]->empty()) continue;
    std::string_view value = *values[index];
    if (index == 0) {
      // LANGUAGE is a colon-separated list of preferences.
      std::size_t start = 0;
      // Using <= lets the piece after the last colon be read. Empty pieces from "::" or a trailing
      // colon fail isPlainLanguageName and add nothing. "fr:de_DE" gives "fr", "de_DE", "de".
      while (start <= value.size()) {
        std::size_t end = value.find(':', start);
        if (end == std::string_view::npos) end = value.size();
        addLocaleLanguages(languages, value.substr(start, end - start));
        start = end + 1;
      }
    } else {
      addLocaleLanguages(languages, value);
    }
  }
  return languages;
}

std::vector<std::string> preferredLanguages() {
  std::vector<std::optional<std::string>> values;
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    values.push_back(value ? std::optional<std::string>(value) : std::nullopt);
  }
  return preferredLanguages(values);
}

std::string localizedString(std::string_view table, std::string_view key,
                            std::string_view englishFallback) {
  // Built on the first call, so the environment is read once and later changes are ignored.
  static const StringTables tables(appResourceFolder(), preferredLanguages());
  return tables.lookup(table, key, englishFallback);
}

}  // namespace tz
