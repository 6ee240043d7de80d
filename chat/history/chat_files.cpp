/*
 * Maps chat ids to files in the documents chat folder and lists that folder. The listing keeps
 * only names that are chat ids, or, for one id, that id's kept-aside copies. A failed listing
 * gives an empty result rather than an exception.
 */
#include "chat/history/chat_files.h"

#include <algorithm>
#include <exception>

#include "app/files/files.h"
#include "foundation/file_manager.h"
#include "foundation/uuid.h"

namespace tz {

bool isChatId(std::string_view text) {
  // The length check comes first, so texts of any other length are rejected before parsing.
  return text.size() == 36 && UUID::fromString(text).has_value();
}

const FilePath& chatFolder() {
  static const FilePath folder{"chat", Directory::documents};
  return folder;
}

FilePath chatFilePath(std::string_view id) {
  return FilePath{chatFolder().file + "/" + std::string(id), Directory::documents};
}

std::vector<std::string> storedChatIds() {
  std::vector<std::string> names;
  try {
    names = FileManager::contentsOfDirectory(chatFolder().confinedPath());
  } catch (const std::exception&) {
    return {};
  }
  // Drops every name that is not a chat id.
  std::erase_if(names, [](const std::string& name) { return !isChatId(name); });
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::filesystem::path> keptAsideChatFile(std::string_view id) {
  const std::filesystem::path folder = chatFolder().confinedPath();
  std::vector<std::string> names;
  try {
    names = FileManager::contentsOfDirectory(folder);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  const std::string prefix = std::string(id) + Files::kAsideMarker;
  std::erase_if(names, [&](const std::string& name) { return !name.starts_with(prefix); });
  if (names.empty()) return std::nullopt;
  // The time in the name sorts as text; the newest comes last.
  return folder / *std::max_element(names.begin(), names.end());
}

}  // namespace tz
