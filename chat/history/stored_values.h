#pragma once

#include <vector>

#include "chat/model/chat.h"
#include "foundation/json.h"

namespace tz {

// The content of the metas file: one meta per saved chat, in the order of
// their first save.
struct ChatMetaList {
  std::vector<Chat::Meta> metas;
  friend bool operator==(const ChatMetaList&, const ChatMetaList&) = default;
};

// The content of one chat file.
struct StoredChat {
  Chat chat;
};

// JSON: an array of chat meta objects. Decoding throws tz::Error when any meta
// cannot be read or its id is not a UUID text, so a list is read whole or not
// at all and no stored id can name another file.
void to_json(Json& json, const ChatMetaList& list);
void from_json(const Json& json, ChatMetaList& list);

// JSON: one chat object. Decoding throws tz::Error when the chat cannot be
// read or its id is not a UUID text.
void to_json(Json& json, const StoredChat& stored);
void from_json(const Json& json, StoredChat& stored);

}  // namespace tz
