#pragma once

#include <filesystem>
#include <string>

#include "chat/model/chat.h"

namespace tz::testing {

// The argument that makes the test program run saveHistoryUntilKilled
// instead of the tests: <flag> <data root> <progress fd> <first version>.
inline constexpr const char* kSaveUntilKilledFlag = "--save-history-until-killed";

// The ids of the chats the child process keeps saving.
const std::string& crashChatId(int index);
inline constexpr int kCrashChatCount = 3;

// Version `version` of crash chat `index`: its modified date is the version,
// and every message names it, so a file mixing two versions is detected.
Chat crashChatVersion(int index, long version);

// Saves the crash chats over and over in a history under `root`, version
// after version from `firstVersion`, writing one byte to `progressFd` each
// time a save has been asked for. Returns only on a failure (exit code).
int saveHistoryUntilKilled(const std::filesystem::path& root, int progressFd, long firstVersion);

}  // namespace tz::testing
