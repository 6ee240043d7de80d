// Runs the built program as a child process over a temporary data folder.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/data_folder_lock.h"
#include "foundation/user_defaults.h"

extern char** environ;

namespace tz {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// How long the child may take to start, and to end after the signal.
constexpr auto kPatience = 30s;  // an upper bound; a loaded machine is slow to start
constexpr auto kPollInterval = 20ms;

std::string readText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines of an SDK log, decoded.
std::vector<nlohmann::json> logEntries(const fs::path& file) {
  std::vector<nlohmann::json> entries;
  std::istringstream lines(readText(file));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) entries.push_back(nlohmann::json::parse(line));
  }
  return entries;
}

std::vector<std::string> operations(const fs::path& file) {
  std::vector<std::string> result;
  for (const auto& entry : logEntries(file)) result.push_back(entry["operation"]);
  return result;
}

// The operations before the first `event` operation; empty when one of the
// later ones is not an event.
std::vector<std::string> startup(const fs::path& file, const std::string& event) {
  std::vector<std::string> all = operations(file);
  auto first = std::find(all.begin(), all.end(), event);
  if (std::any_of(first, all.end(), [&](const std::string& op) { return op != event; })) {
    return {"<a start-up call after the first event>"};
  }
  return {all.begin(), first};
}

// Polls `done` until it holds or the patience runs out.
bool eventually(const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(kPollInterval);
  }
  return done();
}

class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::random_device random;
    path_ = fs::temp_directory_path() /
            ("tz-tezmo-" + std::to_string(random()) + "-" + std::to_string(random()));
    fs::create_directories(path_);
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The program as a child process with the environment of a user's session:
// this process's environment without the test markers, the app's own
// settings and the variables named in `unset`, plus `settings`. Its standard
// output goes to a file.
class ChildProgram {
 public:
  ChildProgram(const std::map<std::string, std::string>& settings, const fs::path& output,
               const fs::path& errors = {}, const std::vector<std::string>& unset = {}) {
    std::vector<std::string> dropped = {
        "TEZMO_RUNNING_TESTS=",     "XCTestConfigurationFilePath=", "XCODE_RUNNING_FOR_PREVIEWS=",
        "TEZMO_DATA_ROOT=",         "TEZMO_REMOTE_CONFIG_URL=",     "TEZMO_TENJIN_API_KEY=",
        "TEZMO_APPMETRICA_API_KEY="};
    for (const auto& name : unset) dropped.push_back(name + "=");
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      std::string text = *entry;
      bool drop = settings.contains(text.substr(0, text.find('=')));
      for (const auto& prefix : dropped) drop = drop || text.rfind(prefix, 0) == 0;
      if (!drop) environment.push_back(text);
    }
    for (const auto& [name, value] : settings) environment.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& text : environment) envp.push_back(text.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!errors.empty()) {
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    std::string program = TEZMO_BINARY;
    char* argv[] = {program.data(), nullptr};
    int failed = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) pid_ = -1;
  }
  ~ChildProgram() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;

  bool started() const { return pid_ > 0; }
  // Waits for the child to end by itself; its wait status, or nothing.
  std::optional<int> waitForExit() {
    if (!eventually([this] { return hasExited(); })) return std::nullopt;
    return status_;
  }
  bool hasExited() {
    if (status_) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
    return status_.has_value();
  }
  // Sends `signal` and waits for the end; the wait status, or nothing when
  // the child did not end in time.
  std::optional<int> stop(int signal) {
    ::kill(pid_, signal);
    if (!eventually([this] { return hasExited(); })) return std::nullopt;
    return status_;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

const char* kReadyLine = "Tezmo: the window is open. Stop by closing it or with Ctrl+C.\n";

class TezmoProgramTest : public ::testing::Test {
 protected:
  TemporaryFolder root;
  fs::path sdkLogs() const { return root.path() / "sdk-logs"; }
  fs::path output() const { return root.path() / "stdout.txt"; }

  // Runs the program until `ready` holds, then stops it with `signal` and
  // expects a clean exit.
  void runUntil(const std::function<bool()>& ready, int signal,
                std::map<std::string, std::string> settings = {}) {
    settings["TEZMO_DATA_ROOT"] = root.path().string();
    ChildProgram child(settings, output());
    ASSERT_TRUE(child.started());
    bool wasReady = eventually([&] { return child.hasExited() || ready(); });
    ASSERT_TRUE(wasReady) << "output so far: " << readText(output());
    ASSERT_FALSE(child.hasExited()) << "the program ended by itself";
    auto status = child.stop(signal);
    ASSERT_TRUE(status.has_value()) << "the program did not end after the signal";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_EQ(readText(output()), kReadyLine);
  }

  std::shared_ptr<UserDefaults> storedDefaults() const {
    return std::make_shared<UserDefaults>(root.path() / "defaults.json");
  }
};

TEST_F(TezmoProgramTest, FirstLaunchStartsTheServicesOptsOutAndEndsCleanlyOnSigterm) {
  runUntil([&] { return readText(output()) == kReadyLine; }, SIGTERM);

  // Start-up first; then only the events of the onboarding on screen.
  EXPECT_EQ(startup(sdkLogs() / "facebook-app-events.jsonl", "logEvent"),
            (std::vector<std::string>{"setAdvertiserIdCollectionEnabled",
                                      "applicationDidFinishLaunching"}));
  EXPECT_EQ(startup(sdkLogs() / "firebase-analytics.jsonl", "logEvent"),
            std::vector<std::string>{"configure"});
  EXPECT_EQ(operations(sdkLogs() / "crash-reporting.jsonl"), std::vector<std::string>{"configure"});
  EXPECT_EQ(startup(sdkLogs() / "appmetrica.jsonl", "reportEvent"),
            std::vector<std::string>{"activate"});
  auto tenjin = logEntries(sdkLogs() / "tenjin.jsonl");
  ASSERT_EQ(tenjin.size(), 2u);
  EXPECT_EQ(tenjin[0]["operation"], "sharedInstance");
  EXPECT_EQ(tenjin[0]["configured"], true) << "set up with the app's built-in key";
  EXPECT_EQ(tenjin[1]["operation"], "optOut");

  auto defaults = storedDefaults();
  // Onboarding copies the remote start theme (dark) once its wait is over.
  const auto theme = defaults->string("theme");
  EXPECT_TRUE(theme == "auto" || theme == "dark") << theme.value_or("<none>");
  EXPECT_EQ(defaults->string("consent-status"), "disagreed");
  EXPECT_EQ(defaults->boolean("is-onboard"), false);
  EXPECT_EQ(defaults->boolean("vibration-on"), true);
  EXPECT_EQ(defaults->integer("reviews-requested"), 0);
  EXPECT_EQ(defaults->boolean("fresh-start"), false);
  // The keys never reach a log.
  for (const auto& entry : fs::directory_iterator(sdkLogs())) {
    std::string text = readText(entry.path());
    EXPECT_EQ(text.find("K7QX2M9PL4RT8WZ3N6YB5HCJ1DFVG0SA"), std::string::npos) << entry.path();
    EXPECT_EQ(text.find("3f6b2c1e-8d4a-4f7b-9c2e-5a1d7e9b4c60"), std::string::npos) << entry.path();
  }
}

TEST_F(TezmoProgramTest, AgreedConsentRegistersTheRemoteCohortOnceEver) {
  storedDefaults()->set("consent-status", std::string("agreed"));
  std::ofstream(root.path() / "remote.json") << R"({"source": "remote", "user_cohort": "spring"})";
  std::map<std::string, std::string> settings = {
      {"TEZMO_REMOTE_CONFIG_URL", "file://" + (root.path() / "remote.json").string()}};
  auto cohortEvents = [&] {
    int count = 0;
    for (const auto& entry : logEntries(sdkLogs() / "firebase-analytics.jsonl")) {
      if (entry["name"] == "User_Cohort_Registered") {
        EXPECT_EQ(entry["parameters"], nlohmann::json({{"Cohort", "spring"}}));
        ++count;
      }
    }
    return count;
  };

  runUntil([&] { return cohortEvents() == 1 && readText(output()) == kReadyLine; }, SIGINT,
           settings);
  EXPECT_EQ(operations(sdkLogs() / "tenjin.jsonl"),
            (std::vector<std::string>{"sharedInstance", "optIn", "connect"}));
  EXPECT_EQ(storedDefaults()->boolean("disposable_event_User Cohort Registered"), true);

  // The next launch opts in and connects again; the cached remote values
  // arrive within moments of the start, and bring no second cohort event.
  runUntil(
      [&] {
        return operations(sdkLogs() / "tenjin.jsonl").size() == 6 &&
               readText(output()) == kReadyLine;
      },
      SIGTERM, settings);
  EXPECT_EQ(operations(sdkLogs() / "tenjin.jsonl"),
            (std::vector<std::string>{"sharedInstance", "optIn", "connect", "sharedInstance",
                                      "optIn", "connect"}));
  EXPECT_EQ(cohortEvents(), 1);
}

// Every file below `folder` with its bytes (folders as "folder"), skipping
// the names in `except`.
std::map<std::string, std::string> contentsBelow(const fs::path& folder,
                                                 const std::vector<std::string>& except = {}) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::string name = entry.path().lexically_relative(folder).string();
    if (std::find(except.begin(), except.end(), name) != except.end()) continue;
    files[name] = entry.is_directory() ? "folder" : readText(entry.path());
  }
  return files;
}

std::string nestedArrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// A file where the data folder, or a folder above it, should be: no user,
// root included, can make the folder there, and the refusal says what is in
// the way.
TEST_F(TezmoProgramTest, ADataFolderThatCannotBeMadeIsReportedAndNothingOpens) {
  const fs::path blocker = root.path() / "blocker";
  std::ofstream(blocker) << "keep me";
  const std::string below = (blocker / "data").string();
  struct Case {
    std::string folder;
    std::string errors;
  };
  const Case cases[] = {
      {below, "tezmo: Couldn\u2019t create the folder \u201c" + below + "\u201d: \u201c" +
                  blocker.string() + "\u201d is a file, not a folder.\n"},
      {blocker.string(), "tezmo: Couldn\u2019t create the folder \u201c" + blocker.string() +
                             "\u201d: a file of that name is already there.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    TemporaryFolder logs;
    ChildProgram child({{"TEZMO_DATA_ROOT", c.folder}}, logs.path() / "out", logs.path() / "err");
    ASSERT_TRUE(child.started());
    auto status = child.waitForExit();
    ASSERT_TRUE(status.has_value()) << "the program kept running";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_EQ(readText(logs.path() / "err"), c.errors);
    EXPECT_EQ(readText(logs.path() / "out"), "") << "no window was opened";
    EXPECT_EQ(readText(blocker), "keep me");
  }
}

// Without a display Qt would end the process (SIGABRT) on its own words; the
// program says what is missing and ends with 1 before it touches the data
// folder. An X display named but not there, and a Wayland one, are said too.
TEST_F(TezmoProgramTest, WithoutADisplayTheProgramSaysSoAndEndsWithOne) {
  TemporaryFolder runtime;  // holds no Wayland socket
  const std::string lead = "tezmo: Tezmo needs a graphical display: ";
  struct Case {
    std::map<std::string, std::string> settings;
    std::string errors;
  };
  const Case cases[] = {
      {{}, lead + "none was found (DISPLAY is not set).\n"},
      {{{"DISPLAY", ":7359"}},
       lead + "the X display \u201c:7359\u201d (DISPLAY) does not answer.\n"},
      {{{"WAYLAND_DISPLAY", "tezmo-none"}, {"XDG_RUNTIME_DIR", runtime.path().string()}},
       lead + "DISPLAY is not set, and the Wayland display \u201ctezmo-none\u201d "
              "(WAYLAND_DISPLAY) does not answer.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.errors);
    TemporaryFolder logs;
    std::map<std::string, std::string> settings = c.settings;
    settings["TEZMO_DATA_ROOT"] = (root.path() / "data").string();
    ChildProgram child(settings, logs.path() / "out", logs.path() / "err",
                       {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"});
    ASSERT_TRUE(child.started());
    auto status = child.waitForExit();
    ASSERT_TRUE(status.has_value()) << "the program kept running";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_EQ(readText(logs.path() / "err"), c.errors);
    EXPECT_EQ(readText(logs.path() / "out"), "");
    EXPECT_FALSE(fs::exists(root.path() / "data")) << "the data folder is left alone";
  }
}

TEST_F(TezmoProgramTest, ASecondProgramOnTheSameDataFolderIsRefused) {
  ChildProgram first({{"TEZMO_DATA_ROOT", root.path().string()}}, output());
  ASSERT_TRUE(first.started());
  ASSERT_TRUE(eventually([&] { return readText(output()) == kReadyLine; }));

  TemporaryFolder logs;
  ChildProgram second({{"TEZMO_DATA_ROOT", root.path().string()}}, logs.path() / "out",
                      logs.path() / "err");
  ASSERT_TRUE(second.started());
  auto status = second.waitForExit();
  ASSERT_TRUE(status.has_value()) << "the second program kept running";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_NE(WEXITSTATUS(*status), 0);
  EXPECT_EQ(readText(logs.path() / "err"),
            "tezmo: Tezmo is already running with the data folder " + root.path().string() + ".\n");
  EXPECT_EQ(readText(logs.path() / "out"), "");

  EXPECT_FALSE(first.hasExited());
  auto firstStatus = first.stop(SIGTERM);
  ASSERT_TRUE(firstStatus.has_value());
  ASSERT_TRUE(WIFEXITED(*firstStatus));
  EXPECT_EQ(WEXITSTATUS(*firstStatus), 0);
}

// A small file system of its own, mounted for one test; unmounted at its end.
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& mountPoint) : mountPoint_(mountPoint) {
    fs::create_directories(mountPoint_);
    mounted_ = std::system(("mount -t tmpfs -o size=1m,nr_inodes=64,mode=0700 tmpfs " +
                            mountPoint_.string() + " 2>/dev/null")
                               .c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) std::system(("umount " + mountPoint_.string()).c_str());
  }
  bool mounted() const { return mounted_; }
  // Takes every free inode, as a disk full of small files does.
  void takeEveryInode() {
    for (int n = 0;; ++n) {
      std::FILE* file = std::fopen((mountPoint_ / ("filler-" + std::to_string(n))).c_str(), "w");
      if (!file) return;
      std::fclose(file);
    }
  }

 private:
  fs::path mountPoint_;
  bool mounted_ = false;
};

TEST_F(TezmoProgramTest, OnADiskWithoutAFreeInodeASecondProgramIsStillRefused) {
  SmallDisk disk(root.path() / "disk");
  if (!disk.mounted()) GTEST_SKIP() << "no file system of its own could be mounted here";
  const fs::path folder = root.path() / "disk" / "data";
  fs::create_directories(folder);
  disk.takeEveryInode();
  ASSERT_FALSE(std::ofstream(folder / "probe")) << "the disk still takes files";

  ChildProgram first({{"TEZMO_DATA_ROOT", folder.string()}}, output());
  ASSERT_TRUE(first.started());
  ASSERT_TRUE(eventually([&] { return readText(output()) == kReadyLine; }));
  EXPECT_FALSE(fs::exists(folder / DataFolderLock::kLockFileName));

  TemporaryFolder logs;
  ChildProgram second({{"TEZMO_DATA_ROOT", folder.string()}}, logs.path() / "out",
                      logs.path() / "err");
  ASSERT_TRUE(second.started());
  auto status = second.waitForExit();
  ASSERT_TRUE(status.has_value()) << "the second program opened its window";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 1);
  EXPECT_EQ(readText(logs.path() / "err"),
            "tezmo: Tezmo is already running with the data folder " + folder.string() + ".\n");
  EXPECT_EQ(readText(logs.path() / "out"), "");

  auto firstStatus = first.stop(SIGTERM);
  ASSERT_TRUE(firstStatus.has_value());
  ASSERT_TRUE(WIFEXITED(*firstStatus));
}

TEST_F(TezmoProgramTest, WhileTheFolderIsLockedTheProgramTouchesNothing) {
  // This test holds the lock in place of a first program, whose files are
  // on disk.
  auto lock = DataFolderLock::acquire(root.path());
  ASSERT_NE(lock, nullptr);
  storedDefaults()->set("theme", std::string("dark"));
  std::ofstream(root.path() / "remote_config.json")
      << R"({"source":"x","fetchTime":1,"values":{}})";
  fs::create_directories(root.path() / "documents" / "chat");
  std::ofstream(root.path() / "documents" / "chat" / "metas.json") << "[]";
  std::ofstream(root.path() / "documents" / "chat" / ".metas.json.tmp-AbC123") << "[";
  const auto before = contentsBelow(root.path());

  TemporaryFolder logs;
  ChildProgram second({{"TEZMO_DATA_ROOT", root.path().string()}}, logs.path() / "out",
                      logs.path() / "err");
  ASSERT_TRUE(second.started());
  auto status = second.waitForExit();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 1);
  EXPECT_NE(readText(logs.path() / "err").find("Tezmo is already running"), std::string::npos);
  EXPECT_EQ(contentsBelow(root.path()), before);
}

TEST_F(TezmoProgramTest, HostileSettingsAndRemoteConfigurationAreKeptAside) {
  const std::string deepSettings =
      R"({"version":1,"values":{"theme":)" + nestedArrays(20'000) + "}}";
  const std::string deepAnswer = R"({"k":)" + nestedArrays(70'000) + "}";
  const std::string source = "file://" + (root.path() / "remote.json").string();
  const std::string deepCache = R"({"source":")" + source + R"(","fetchTime":1,"values":)" +
                                R"({"k":)" + nestedArrays(70'000) + "}}";
  std::ofstream(root.path() / "defaults.json") << deepSettings;
  std::ofstream(root.path() / "remote.json") << deepAnswer;
  std::ofstream(root.path() / "remote_config.json") << deepCache;

  runUntil([&] { return readText(output()) == kReadyLine; }, SIGTERM,
           {{"TEZMO_REMOTE_CONFIG_URL", source}});

  EXPECT_EQ(readText(root.path() / "defaults.json.corrupt"), deepSettings);
  EXPECT_EQ(readText(root.path() / "remote_config.json.corrupt"), deepCache);
  EXPECT_FALSE(fs::exists(root.path() / "remote_config.json"))
      << "the refused answer is not cached";
  // Fresh settings: the default theme, or the start theme onboarding copies.
  const auto theme = storedDefaults()->string("theme");
  EXPECT_TRUE(theme == "auto" || theme == "dark") << theme.value_or("<none>");
}

TEST_F(TezmoProgramTest, StartRemovesInterruptedWritesAndEverythingWrittenIsPrivate) {
  for (mode_t mask : {mode_t{000}, mode_t{022}, mode_t{077}}) {
    SCOPED_TRACE("umask " + std::to_string(mask));
    fs::create_directories(root.path() / "documents" / "chat");
    std::ofstream(root.path() / ".defaults.json.tmp-AbC123") << "{";
    std::ofstream(root.path() / "documents" / "chat" / ".metas.json.tmp-x9Y8z7") << "[";
    std::ofstream(root.path() / "documents" / "chat" / "metas.json.keep") << "[]";
    const mode_t previous = ::umask(mask);
    runUntil([&] { return readText(output()) == kReadyLine; }, SIGTERM);
    ::umask(previous);

    EXPECT_FALSE(fs::exists(root.path() / ".defaults.json.tmp-AbC123"));
    EXPECT_FALSE(fs::exists(root.path() / "documents" / "chat" / ".metas.json.tmp-x9Y8z7"));
    EXPECT_TRUE(fs::exists(root.path() / "documents" / "chat" / "metas.json.keep"));
    EXPECT_TRUE(fs::exists(root.path() / "sdk-logs"));
    for (const auto& entry : fs::recursive_directory_iterator(root.path())) {
      if (entry.path() == output()) continue;  // made by this test
      struct stat info {};
      ASSERT_EQ(::lstat(entry.path().c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 07777, S_ISDIR(info.st_mode) ? 0700u : 0600u) << entry.path();
    }
  }
}

// A signal on a full disk: the settings written at start are not saved, the
// program tries once more, says on standard error what is not saved and why,
// and ends with 1. Room again before the signal: the last try saves them, the
// program says nothing of it and ends with 0.
TEST_F(TezmoProgramTest, ASignalOnAFullDiskTriesOnceMoreAndSaysWhatIsNotSaved) {
  struct Case {
    int signal;
    bool roomBeforeTheSignal;
  };
  for (const Case& c : {Case{SIGTERM, false}, Case{SIGINT, false}, Case{SIGTERM, true}}) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.roomBeforeTheSignal ? ", room" : ", full"));
    TemporaryFolder data, logs;
    const fs::path full = logs.path() / "full";
    std::ofstream(full) << "no room";
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    ChildProgram child(
        {{"TEZMO_DATA_ROOT", data.path().string()},
         {"LD_PRELOAD", FULL_DISK_SHIM},
         {"TEZMO_TEST_FULL_DISK", full.string()},
         // The shim comes before the sanitizer's runtime.
         {"ASAN_OPTIONS", std::string(sanitizer ? sanitizer : "") + ":verify_asan_link_order=0"}},
        logs.path() / "out", logs.path() / "err");
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(eventually([&] { return readText(logs.path() / "out") == kReadyLine; }))
        << readText(logs.path() / "err");
    if (c.roomBeforeTheSignal) fs::remove(full);
    auto status = child.stop(c.signal);
    ASSERT_TRUE(status.has_value()) << "the program did not end after the signal";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    const std::string errors = readText(logs.path() / "err");
    const std::string report = "tezmo: Your settings are not saved: No space left on the disk.\n";
    if (c.roomBeforeTheSignal) {
      EXPECT_EQ(WEXITSTATUS(*status), 0);
      EXPECT_EQ(errors.find("not saved"), std::string::npos) << errors;
      EXPECT_EQ(UserDefaults(data.path() / "defaults.json").string("consent-status"), "disagreed");
    } else {
      EXPECT_EQ(WEXITSTATUS(*status), 1);
      EXPECT_NE(errors.find(report), std::string::npos) << errors;
      EXPECT_FALSE(fs::exists(data.path() / "defaults.json")) << "nothing half written";
    }
  }
}

}  // namespace
}  // namespace tz
