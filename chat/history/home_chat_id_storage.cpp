/*
 * Keeps the home chat's id as text in the user defaults, and hands a stored id back only when it
 * passes isChatId.
 */
#include "chat/history/home_chat_id_storage.h"

#include "chat/history/chat_files.h"

namespace tz {

std::optional<std::optional<std::string>> HomeChatIdStorage::value(const std::string& key) const {
  std::optional<std::string> text = defaults->string(key);
  // A missing key and a text that is not a chat id both give no value.
  if (!text || !isChatId(*text)) return std::nullopt;
  return std::optional<std::string>(std::move(*text));
}

void HomeChatIdStorage::setValue(const std::optional<std::string>& id,
                                 const std::string& key) const {
  if (id) {
    defaults->set(key, PropertyListValue(*id));
  } else {
    defaults->remove(key);
  }
}

}  // namespace tz
