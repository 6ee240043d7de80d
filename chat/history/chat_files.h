#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/files/file_path.h"

namespace tz {

// Chat ids name files, so only the standard 36-character UUID text (upper or
// lower case) is taken as an id; any other text is never used as a file name.
bool isChatId(std::string_view text);

// The folder of the chat files: "chat" in the documents folder.
const FilePath& chatFolder();

// The file of one chat: "chat/<id>" in the documents folder, no extension.
// `id` must pass isChatId.
FilePath chatFilePath(std::string_view id);

// The ids of the chat files in the chat folder, sorted; files whose names are
// not chat ids (the metas file, files kept aside, temporary files) are left
// out. Nothing when the folder is missing or cannot be listed. Blocks on the
// file system: not for the main queue.
std::vector<std::string> storedChatIds();

// The newest copy of a chat's file that a read kept aside as no chat
// ("<id>.unreadable-<UTC time>" beside it), if any. Blocks on the file system.
std::optional<std::filesystem::path> keptAsideChatFile(std::string_view id);

}  // namespace tz
