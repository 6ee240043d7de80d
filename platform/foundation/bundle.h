#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "foundation/property_list.h"

namespace tz {

// The program's bundle: its information dictionary and its resource folder.
class Bundle {
 public:
  // Information-dictionary keys.
  static constexpr const char* kNameKey = "CFBundleName";
  static constexpr const char* kDisplayNameKey = "CFBundleDisplayName";
  static constexpr const char* kShortVersionKey = "CFBundleShortVersionString";
  static constexpr const char* kVersionKey = "CFBundleVersion";

  Bundle(PropertyListDictionary infoDictionary, std::filesystem::path resourcePath);

  // The main bundle: the injected one when set, else the app's own info
  // (name and display name "Tezmo", short version "1.0", build "1") and
  // defaultResourcePath().
  static std::shared_ptr<const Bundle> main();
  // Replaces the main bundle (tests, the program entry); nullptr restores the default.
  static void setMain(std::shared_ptr<const Bundle> bundle);

  // The app's built-in information dictionary.
  static PropertyListDictionary defaultInfoDictionary();
  // $TEZMO_RESOURCES when set, else "<executable dir>/../share/tezmo/resources"
  // when that folder exists, else the source tree's "resources" folder.
  static std::filesystem::path defaultResourcePath();

  const PropertyListDictionary& infoDictionary() const { return info_; }
  std::optional<PropertyListValue> objectForInfoDictionaryKey(const std::string& key) const;
  // The value under `key` when it is text, else nullopt.
  std::optional<std::string> stringForInfoDictionaryKey(const std::string& key) const;

  const std::filesystem::path& resourcePath() const { return resourcePath_; }
  // "<resource folder>/<name>.<extension>" (no dot when the extension is
  // empty) when that file exists; the name must not climb out of the folder.
  std::optional<std::filesystem::path> pathForResource(const std::string& name,
                                                       const std::string& extension) const;

 private:
  PropertyListDictionary info_;
  std::filesystem::path resourcePath_;
};

}  // namespace tz
