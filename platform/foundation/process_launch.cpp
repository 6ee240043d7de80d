/*
 * Starts programs without a shell and finds them on the search path: launchProcess spawns a child
 * and reports its exit from a background thread, and findProgram walks PATH.
 */
#include "foundation/process_launch.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <thread>

extern char** environ;

namespace tz {

bool launchProcess(const std::vector<std::string>& arguments,
                   std::function<void(bool succeeded)> onExit) {
  if (arguments.empty() || arguments.front().empty()) return false;
  // posix_spawnp takes non-const char pointers, so the arguments are copied and `owned` keeps them
  // alive through the spawn call.
  std::vector<std::string> owned = arguments;
  std::vector<char*> argv;
  for (auto& argument : owned) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  std::thread([pid, onExit = std::move(onExit)] {
    int status = 0;
    const bool succeeded =
        waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (onExit) onExit(succeeded);
  }).detach();
  return true;
}

std::optional<std::filesystem::path> findProgram(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/local/bin:/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty()) continue;
    auto candidate = std::filesystem::path(folder) / name;
    // access alone passes directories that have the search bit, so a regular-file check is added.
    if (::access(candidate.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(candidate)) {
      return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace tz
