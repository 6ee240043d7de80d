#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

// One key of a string table with its English text.
struct StringTableEntry {
  const char* key;
  const char* english;
};

// The string tables of one resource folder (strings/<language>/<Table>.json,
// each a JSON object of key to text), searched in the order of `languages`.
// Tables are read once, on first use; a missing or unreadable table counts as
// empty.
class StringTables {
 public:
  StringTables(std::filesystem::path resourceFolder, std::vector<std::string> languages);

  // The text of `key` in `table` for the first language that has it, else
  // `englishFallback`; then formatted with no arguments (formatWithoutArguments).
  std::string lookup(std::string_view table, std::string_view key,
                     std::string_view englishFallback) const;

  const std::vector<std::string>& languages() const { return languages_; }

 private:
  using Table = std::map<std::string, std::string, std::less<>>;
  const Table& table(const std::string& language, std::string_view name) const;

  std::filesystem::path folder_;
  std::vector<std::string> languages_;
  mutable std::mutex mutex_;
  mutable std::map<std::string, std::unique_ptr<Table>> tables_;
};

// A text formatted with no arguments: "%%" becomes "%", everything else (a
// placeholder such as "%@" or "%d" included) stays as written. The text is
// never handed to a printf-style formatter.
std::string formatWithoutArguments(std::string_view text);

// The user's languages, most wanted first, from LANGUAGE, LC_ALL, LC_MESSAGES
// and LANG: "de_DE.UTF-8" gives "de_DE" then "de". "C" and "POSIX" name no
// language. Only names made of letters, digits, "_" and "-" are kept, so a
// language always makes one plain folder name.
std::vector<std::string> preferredLanguages();

// The same from explicit values of those variables, in that order.
std::vector<std::string> preferredLanguages(const std::vector<std::optional<std::string>>& values);

// The text of `key` in the app's string table `table` for the user's
// languages, with `englishFallback` when no table has it. Never fails.
std::string localizedString(std::string_view table, std::string_view key,
                            std::string_view englishFallback);

}  // namespace tz
