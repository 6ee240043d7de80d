#pragma once

#include <string>
#include <string_view>

#include "chat/model/chat.h"
#include "chat/model/message.h"

namespace tz {

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or code
// points past U+10FFFF): what the JSON writer accepts.
bool isValidUtf8(std::string_view text);

// `text` with every byte that is not part of a well-formed UTF-8 sequence
// replaced by U+FFFD; valid text is returned unchanged.
std::string repairedUtf8(std::string_view text);

// Repairs every text of the message or chat in place (texts, contexts, the
// preview); true when anything changed.
bool repairTexts(Message& message);
bool repairTexts(Chat& chat);

}  // namespace tz
