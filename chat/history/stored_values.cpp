/*
 * Encodes the metas list and one chat as plain JSON, and on decoding throws when any id fails
 * isChatId.
 */
#include "chat/history/stored_values.h"

#include "chat/history/chat_files.h"

namespace tz {
namespace {

void requireChatId(const Chat::Meta& meta) {
  if (!isChatId(meta.id)) {
    throwJsonDecodingError("A chat id is not a UUID.");
  }
}

}  // namespace

void to_json(Json& json, const ChatMetaList& list) { json = list.metas; }

void from_json(const Json& json, ChatMetaList& list) {
  std::vector<Chat::Meta> metas = decodeChatMetas(json);
  // Every id is checked before the list is assigned, so one bad id leaves `list` untouched.
  for (const Chat::Meta& meta : metas) requireChatId(meta);
  list.metas = std::move(metas);
}

void to_json(Json& json, const StoredChat& stored) { json = stored.chat; }

void from_json(const Json& json, StoredChat& stored) {
  Chat chat = decodeChat(json);
  requireChatId(chat.meta);
  stored.chat = std::move(chat);
}

}  // namespace tz
