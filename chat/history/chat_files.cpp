#include "chat/history/chat_files.h"

#include <algorithm>
#include <exception>

#include "foundation/file_manager.h"
#include "foundation/uuid.h"

namespace tz {

bool isChatId(std::string_view text) {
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
  std::erase_if(names, [](const std::string& name) { return !isChatId(name); });
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace tz
