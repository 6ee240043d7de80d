#pragma once

#include <filesystem>
#include <optional>

namespace tz {

// The app's data folder: the in-process override when set, else
// $TEZMO_DATA_ROOT, else $XDG_DATA_HOME/tezmo, else $HOME/.local/share/tezmo.
// The folder is not created here.
std::filesystem::path dataRoot();

// The app's cache folder: "<override>/cache" when an override is set, else
// $TEZMO_DATA_ROOT/cache, else $XDG_CACHE_HOME/tezmo, else $HOME/.cache/tezmo.
std::filesystem::path cacheRoot();

// Points both roots into `path` for this process (tests); nullopt restores
// the environment's choice.
void setDataRootOverride(std::optional<std::filesystem::path> path);
// The override in force, if any.
std::optional<std::filesystem::path> dataRootOverride();

}  // namespace tz
