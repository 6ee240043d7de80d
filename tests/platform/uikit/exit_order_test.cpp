/*
 * Runs the probe as a separate process and passes only if it ends by a normal exit with status 0,
 * not by a signal. runProgram returns -1 when spawning or waiting fails.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs the program and returns its wait status.
int runProgram(const std::string& path) {
  // posix_spawn needs argv to end in a null pointer. The path doubles as argv[0].
  std::vector<char*> argv{const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return status;
}

TEST(ExitOrderTest, ProgramWithAKeyWindowInAConnectedSceneExitsCleanly) {
  // The build supplies the probe's path through this macro.
  int status = runProgram(TEZMO_UIKIT_EXIT_PROBE);
  ASSERT_TRUE(WIFEXITED(status)) << "the program died from signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
