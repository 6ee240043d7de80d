/*
 * Tests chooseDisplay, which picks the Qt platform to use or returns a message explaining why no
 * display can be used. The choice depends on the display environment variables, on which displays
 * answer and on whether Qt has Wayland. A second test spawns a private Xvfb server and checks that
 * the live X probe does not leave that server free to reset before Qt connects.
 */
#include "render/display_check.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

// Passed to posix_spawnp so that Xvfb inherits this process's environment.
extern char** environ;

namespace tz {
namespace {

// The environment's names; null for an unset variable.
DisplaySettings named(const char* display, const char* wayland = nullptr,
                      const char* platform = nullptr) {
  // Maps null to nullopt, which keeps an unset variable distinct from one set to an empty string.
  const auto value = [](const char* text) {
    return text ? std::optional<std::string>(text) : std::nullopt;
  };
  return {value(display), value(wayland), value(platform)};
}

struct Case {
  const char* name;
  DisplaySettings settings;
  // Display names and socket names share one set; ":1" and "wayland-0" cannot clash.
  std::set<std::string> answering;  // the displays and sockets that answer
  bool qtHasWayland;
  // An empty platform together with an empty problem means Qt keeps its default and nothing stops
  // the window from opening.
  DisplayChoice expected;
};

TEST(DisplayCheckTest, AWindowOpensOnlyWhereADisplayAnswersAndOtherwiseTheUserIsToldWhy) {
  const std::string lead = "Tezmo needs a graphical display: ";
  const Case cases[] = {
      {"nothing named",
       named(nullptr),
       {},
       true,
       {"", lead + "none was found (DISPLAY is not set)."}},
      {"X answers", named(":1"), {":1"}, false, {}},
      {"X does not answer",
       named(":1"),
       {},
       true,
       {"", lead + "the X display \u201c:1\u201d (DISPLAY) does not answer."}},
      {"only Wayland answers: Qt is told to use it",
       named(":1", "wayland-0"),
       {"wayland-0"},
       true,
       {"wayland", ""}},
      {"Wayland answers but Qt cannot draw there",
       named(nullptr, "wayland-0"),
       {"wayland-0"},
       false,
       {"", lead + "DISPLAY is not set, and the Wayland display \u201cwayland-0\u201d answers, but "
                   "this Qt has no Wayland platform."}},
      {"neither answers",
       named(":1", "wayland-0"),
       {},
       true,
       {"", lead +
                "the X display \u201c:1\u201d (DISPLAY) does not answer, and the Wayland display "
                "\u201cwayland-0\u201d (WAYLAND_DISPLAY) does not answer."}},
      {"Qt told to use X only",
       named(":1", "wayland-0", "xcb"),
       {"wayland-0"},
       true,
       {"", lead + "the X display \u201c:1\u201d (DISPLAY) does not answer."}},
      {"Qt told to use Wayland, none named",
       named(":1", nullptr, "wayland"),
       {":1"},
       true,
       {"", lead + "WAYLAND_DISPLAY is not set."}},
      {"a list Qt tries in turn, X answering",
       named(":1", "wayland-0", "wayland;xcb:x=1"),
       {":1"},
       true,
       {}},
      {"Qt draws offscreen", named(nullptr, nullptr, "offscreen"), {}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::set<std::string> answering = c.answering;
    // The same lookup serves as both the X check and the Wayland check.
    const auto answers = [answering](const std::string& name) { return answering.contains(name); };
    const DisplayChoice choice = chooseDisplay(c.settings, {answers, answers, c.qtHasWayland});
    EXPECT_EQ(choice.platform, c.expected.platform);
    EXPECT_EQ(choice.problem, c.expected.problem);
  }
}

// A bare X server (Xvfb, as an xinit session) that resets when its last
// client leaves, wiping what clients left on it.
class BareXServer {
 public:
  BareXServer() {
    int ends[2];
    // If the pipe cannot be made, display_ stays empty and the test stops at its first assertion.
    if (::pipe(ends) != 0) return;
    // With -displayfd, Xvfb picks a free display number itself and writes it, followed by a
    // newline, to the given descriptor.
    std::vector<std::string> args = {"Xvfb",      "-displayfd", std::to_string(ends[1]),
                                     "-screen",   "0",          "64x64x24",
                                     "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Points descriptor 2 (stderr) of the child at /dev/null.
    posix_spawn_file_actions_t quiet;  // its complaints about lock files say nothing here
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    const bool spawned = posix_spawnp(&pid_, "Xvfb", &quiet, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&quiet);
    ::close(ends[1]);
    // A zero pid makes the destructor skip kill and waitpid.
    if (!spawned) pid_ = 0;
    char digit = 0;
    while (spawned && ::read(ends[0], &digit, 1) == 1 && digit != '\n') display_ += digit;
    ::close(ends[0]);
    // The number read from the pipe becomes a display name, for example "1" becomes ":1". An empty
    // read leaves the name empty.
    if (!display_.empty()) display_ = ":" + display_;
  }
  // Stops the server and reaps it, so no zombie process outlives the test.
  ~BareXServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  // Copying is deleted so that the server is stopped and reaped only once.
  BareXServer(const BareXServer&) = delete;
  BareXServer& operator=(const BareXServer&) = delete;
  const std::string& display() const { return display_; }

  // What `command` (with the display named) prints.
  std::string run(const std::string& command) const {
    std::string output;
    // Runs through the shell with stderr merged into the captured output. A failed popen returns
    // an empty string.
    FILE* pipe = ::popen((command + " -display " + display_ + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return output;
    std::array<char, 256> chunk{};
    while (std::fgets(chunk.data(), chunk.size(), pipe) != nullptr) output += chunk.data();
    ::pclose(pipe);
    return output;
  }

 private:
  pid_t pid_ = 0;
  std::string display_;
};

// The check's own connection must not be the last to leave: the server
// would reset just as Qt connects, refuse it, and Qt would end the process.
TEST(DisplayCheckTest, TheLiveCheckKeepsABareXServerFromResettingBeforeQtConnects) {
  // Skips the test rather than failing it where the tools are not installed.
  if (std::system("command -v Xvfb >/dev/null && command -v xprop >/dev/null") != 0) {
    GTEST_SKIP() << "Xvfb and xprop are needed";
  }
  const BareXServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb started";
  // The probe's connection has to stay open after this call for the checks below to pass.
  ASSERT_TRUE(DisplayProbe::live().xAnswers(server.display()));
  // Another client comes and goes; were it the last, the server would reset.
  server.run("xprop -root -f TZ_DISPLAY_CHECK 8s -set TZ_DISPLAY_CHECK kept");
  // xprop sets the property and then disconnects. The value reads back as "kept" only if the
  // server did not reset, and it does not reset only while the probe's connection is still open.
  EXPECT_NE(server.run("xprop -root TZ_DISPLAY_CHECK").find("\"kept\""), std::string::npos)
      << "the server reset: the check's connection was gone";
}

}  // namespace
}  // namespace tz
