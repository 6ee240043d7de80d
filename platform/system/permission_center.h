#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dispatch/weak_guard.h"
#include "system/state_file.h"

namespace tz {

// What the app may ask the user for.
enum class PermissionKind {
  camera,
  microphone,
  photos,
  musicLibrary,
  speechRecognition,
  tracking,
  notifications,
};
inline constexpr std::array<PermissionKind, 7> kAllPermissionKinds = {
    PermissionKind::camera,        PermissionKind::microphone,        PermissionKind::photos,
    PermissionKind::musicLibrary,  PermissionKind::speechRecognition, PermissionKind::tracking,
    PermissionKind::notifications,
};

enum class PermissionStatus { notDetermined, restricted, denied, authorized, limited };

std::string rawValue(PermissionKind kind);
std::optional<PermissionKind> permissionKindFromRawValue(const std::string& text);
std::string rawValue(PermissionStatus status);
std::optional<PermissionStatus> permissionStatusFromRawValue(const std::string& text);
// The name the prompts and the settings page show ("Camera", "Speech Recognition").
std::string displayName(PermissionKind kind);

// Asks the user once for a permission. `answer` gets true for allow, false
// for refuse, and nothing when there was no way to ask (no window); it may
// be called on any thread, at most once.
class PermissionPrompter {
 public:
  virtual ~PermissionPrompter() = default;
  virtual void ask(PermissionKind kind, std::function<void(std::optional<bool>)> answer) = 0;
};

// Answers every prompt the same way at once: for demos and scripted runs
// (TEZMO_PERMISSION_ANSWER=grant or deny).
class FixedPermissionPrompter : public PermissionPrompter {
 public:
  explicit FixedPermissionPrompter(bool allow) : allow_(allow) {}
  void ask(PermissionKind kind, std::function<void(std::optional<bool>)> answer) override;

 private:
  bool allow_;
};

// Answers every prompt that nobody could be asked: for runs with no user
// (drawing screens into files).
class UnattendedPermissionPrompter : public PermissionPrompter {
 public:
  void ask(PermissionKind kind, std::function<void(std::optional<bool>)> answer) override;
};

// The system's record of what the user allowed. Each status lives in a small
// JSON file of the data folder, so an answer outlasts the process. The first
// request of an undetermined kind asks the user through the prompter;
// requests made while that prompt is open share its answer; a decided kind
// answers at once without asking. Without a prompter (the window is not up
// yet) requests are held, and asked in the order made once one is set. The
// settings page changes answers with setStatus. Thread-safe; completions
// run on the thread of the answer.
class PermissionCenter {
 public:
  using Completion = std::function<void(PermissionStatus)>;
  // The setting that answers every prompt: "grant" or "deny".
  static constexpr const char* kAnswerSetting = "TEZMO_PERMISSION_ANSWER";

  explicit PermissionCenter(std::filesystem::path stateFile,
                            std::shared_ptr<PermissionPrompter> prompter = nullptr);
  // The process's centre over "<data root>/permissions.json"; its prompter
  // is the fixed answer of the setting, if any, until the app installs one.
  static std::shared_ptr<PermissionCenter> shared();

  // Asks what was held for want of a prompter, on the calling thread.
  void setPrompter(std::shared_ptr<PermissionPrompter> prompter);
  // Writes the state file from now on; a failed write keeps the answers for
  // this run and is the writer's to report.
  void setStateWriter(StateFileWriter writer);

  PermissionStatus status(PermissionKind kind) const;
  // Photos may be granted in part: an allow answers `authorized`.
  void request(PermissionKind kind, Completion completion);
  // The user changes an answer on the settings page; observers hear of it.
  void setStatus(PermissionKind kind, PermissionStatus status);
  // How many times the user was asked about the kind (for tests and checks).
  int promptCount(PermissionKind kind) const;

  // Called after every change of a status, on the changing thread.
  using Observer = std::function<void(PermissionKind, PermissionStatus)>;
  int addObserver(Observer observer);
  void removeObserver(int token);

 private:
  void load();
  void storeLocked();
  void ask(const std::shared_ptr<PermissionPrompter>& prompter, PermissionKind kind);
  void finishPrompt(PermissionKind kind, std::optional<bool> answer);
  void notify(PermissionKind kind, PermissionStatus status);

  std::filesystem::path stateFile_;
  mutable std::mutex mutex_;
  StateFileWriter writer_ = directStateFileWriter();
  std::shared_ptr<PermissionPrompter> prompter_;
  std::map<PermissionKind, PermissionStatus> statuses_;
  std::map<PermissionKind, std::vector<Completion>> waiting_;
  std::vector<PermissionKind> held_;  // waiting for a prompter, in request order
  std::map<PermissionKind, int> prompts_;
  std::map<int, Observer> observers_;
  int nextObserver_ = 1;
  WeakFactory lifetime_;  // last: prompts stop reaching the centre first
};

}  // namespace tz
