/*
 * Keeps one status per permission kind, persisted as JSON, and runs prompts for undetermined
 * kinds. Statuses are loaded in the constructor and written back through the state writer whenever
 * a prompt is answered or setStatus changes one. request answers at once from a decided status;
 * otherwise it queues the completion per kind so only the first caller triggers a prompt, and
 * without a prompter the kind is held until setPrompter supplies one. Completions, observers and
 * the prompter are called outside the mutex.
 */
#include "system/permission_center.h"

#include <system_error>
#include <utility>

#include "foundation/data.h"
#include "foundation/data_root.h"
#include "foundation/file_manager.h"
#include "foundation/json.h"
#include "foundation/process_info.h"
#include "foundation/raw_value_table.h"

namespace tz {
namespace {

// These raw names are the keys and values of the state file; renaming one makes entries in
// existing files unknown, and they are ignored.
constexpr std::pair<PermissionKind, std::string_view> kKindNames[] = {
    {PermissionKind::camera, "camera"},
    {PermissionKind::microphone, "microphone"},
    {PermissionKind::photos, "photos"},
    {PermissionKind::musicLibrary, "music-library"},
    {PermissionKind::speechRecognition, "speech-recognition"},
    {PermissionKind::tracking, "tracking"},
    {PermissionKind::notifications, "notifications"},
};

constexpr std::pair<PermissionStatus, std::string_view> kStatusNames[] = {
    {PermissionStatus::notDetermined, "not-determined"},
    {PermissionStatus::restricted, "restricted"},
    {PermissionStatus::denied, "denied"},
    {PermissionStatus::authorized, "authorized"},
    {PermissionStatus::limited, "limited"},
};

// Only "grant" or "deny" give a fixed prompter; any other value leaves no prompter, so requests
// are held.
std::shared_ptr<PermissionPrompter> prompterFromSetting() {
  auto value = ProcessInfo::environment(PermissionCenter::kAnswerSetting);
  if (value == "grant") return std::make_shared<FixedPermissionPrompter>(true);
  if (value == "deny") return std::make_shared<FixedPermissionPrompter>(false);
  return nullptr;
}

}  // namespace

std::string rawValue(PermissionKind kind) { return std::string(rawValueIn(kKindNames, kind)); }

std::optional<PermissionKind> permissionKindFromRawValue(const std::string& text) {
  return caseIn(kKindNames, text);
}

std::string rawValue(PermissionStatus status) {
  return std::string(rawValueIn(kStatusNames, status));
}

std::optional<PermissionStatus> permissionStatusFromRawValue(const std::string& text) {
  return caseIn(kStatusNames, text);
}

std::string displayName(PermissionKind kind) {
  switch (kind) {
    case PermissionKind::camera:
      return "Camera";
    case PermissionKind::microphone:
      return "Microphone";
    case PermissionKind::photos:
      return "Photos";
    case PermissionKind::musicLibrary:
      return "Media & Apple Music";
    case PermissionKind::speechRecognition:
      return "Speech Recognition";
    case PermissionKind::tracking:
      return "Allow Tracking";
    case PermissionKind::notifications:
      return "Notifications";
  }
  // Reached only for a value outside the listed enumerators.
  return "";
}

// Answers synchronously, so a completion given to request runs before request returns.
void FixedPermissionPrompter::ask(PermissionKind, std::function<void(std::optional<bool>)> answer) {
  answer(allow_);
}

void UnattendedPermissionPrompter::ask(PermissionKind,
                                       std::function<void(std::optional<bool>)> answer) {
  // A missing answer leaves the status undetermined, and waiting completions receive
  // notDetermined.
  answer(std::nullopt);
}

PermissionCenter::PermissionCenter(std::filesystem::path stateFile,
                                   std::shared_ptr<PermissionPrompter> prompter)
    : stateFile_(std::move(stateFile)), prompter_(std::move(prompter)) {
  load();
}

std::shared_ptr<PermissionCenter> PermissionCenter::shared() {
  // Built on first call; the prompter setting is read only then.
  static const auto instance =
      std::make_shared<PermissionCenter>(dataRoot() / "permissions.json", prompterFromSetting());
  return instance;
}

// prompter is reassigned because it was moved from. Held kinds are taken and counted under the
// lock but prompted outside it; a null prompter keeps them held.
void PermissionCenter::setPrompter(std::shared_ptr<PermissionPrompter> prompter) {
  std::vector<PermissionKind> held;
  {
    std::lock_guard lock(mutex_);
    prompter_ = std::move(prompter);
    if (!prompter_) return;
    held.swap(held_);
    for (PermissionKind kind : held) ++prompts_[kind];
    prompter = prompter_;
  }
  for (PermissionKind kind : held) ask(prompter, kind);
}

void PermissionCenter::setStateWriter(StateFileWriter writer) {
  std::lock_guard lock(mutex_);
  writer_ = std::move(writer);
}

// A file that cannot be read is kept aside (never overwritten) and every
// kind starts undetermined; unknown entries are ignored.
void PermissionCenter::load() {
  // A missing file leaves every kind undetermined. An unparsable one becomes
  // "permissions.json.unreadable" for the shared centre, and a failed rename is ignored.
  auto contents = FileManager::contents(stateFile_);
  if (!contents) return;
  auto parsed = parseJsonIfValid(*contents);
  if (!parsed || !parsed->is_object()) {
    std::error_code error;
    auto aside = stateFile_;
    aside += ".unreadable";
    std::filesystem::rename(stateFile_, aside, error);
    return;
  }
  for (const auto& [key, value] : parsed->items()) {
    auto kind = permissionKindFromRawValue(key);
    if (!kind || !value.is_string()) continue;
    if (auto status = permissionStatusFromRawValue(value.get<std::string>())) {
      statuses_[*kind] = *status;
    }
  }
}

void PermissionCenter::storeLocked() {
  Json json = Json::object();
  // The whole table is written each time, keyed and valued by raw names, with two-space
  // indentation.
  for (const auto& [kind, status] : statuses_) json[rawValue(kind)] = rawValue(status);
  std::string text = json.dump(2);
  try {
    // An empty writer throws std::bad_function_call, which is caught here, so nothing is written.
    writer_(stateFile_, Data(text.begin(), text.end()));
  } catch (const std::exception&) {
    // The answer still holds for this run.
  }
}

PermissionStatus PermissionCenter::status(PermissionKind kind) const {
  std::lock_guard lock(mutex_);
  auto found = statuses_.find(kind);
  return found == statuses_.end() ? PermissionStatus::notDetermined : found->second;
}

// completion is moved only in the undecided branch, so it is still intact on the decided path
// below.
void PermissionCenter::request(PermissionKind kind, Completion completion) {
  std::shared_ptr<PermissionPrompter> prompter;
  PermissionStatus decided = PermissionStatus::notDetermined;
  {
    std::lock_guard lock(mutex_);
    auto found = statuses_.find(kind);
    if (found != statuses_.end() && found->second != PermissionStatus::notDetermined) {
      decided = found->second;
    } else {
      auto& waiting = waiting_[kind];
      waiting.push_back(std::move(completion));
      // Later callers only wait: their completions run when the first prompt finishes.
      if (waiting.size() > 1) return;  // a prompt is already open, or held
      prompter = prompter_;
      if (!prompter) {
        held_.push_back(kind);
        return;
      }
      // The prompt is counted before it is asked, while still under the lock.
      ++prompts_[kind];
    }
  }
  if (decided != PermissionStatus::notDetermined) {
    if (completion) completion(decided);
    return;
  }
  ask(prompter, kind);
}

void PermissionCenter::ask(const std::shared_ptr<PermissionPrompter>& prompter,
                           PermissionKind kind) {
  // The prompt may outlive the centre (a window's alert answered later).
  prompter->ask(kind, lifetime_.guard([this, kind](std::optional<bool> answer) {
    finishPrompt(kind, answer);
  }));
}

void PermissionCenter::finishPrompt(PermissionKind kind, std::optional<bool> answer) {
  std::vector<Completion> waiting;
  PermissionStatus status = PermissionStatus::notDetermined;
  {
    std::lock_guard lock(mutex_);
    // Every waiting completion is taken, so a later request starts a new prompt.
    waiting.swap(waiting_[kind]);
    if (answer) {
      // No answer leaves the stored status unchanged, notifies nobody and gives waiters
      // notDetermined.
      status = *answer ? PermissionStatus::authorized : PermissionStatus::denied;
      statuses_[kind] = status;
      storeLocked();
    }
  }
  if (answer) notify(kind, status);
  for (auto& completion : waiting) {
    if (completion) completion(status);
  }
}

void PermissionCenter::setStatus(PermissionKind kind, PermissionStatus status) {
  {
    std::lock_guard lock(mutex_);
    auto found = statuses_.find(kind);
    // An unchanged status neither writes nor notifies; any other value, notDetermined included, is
    // stored and written.
    if (found != statuses_.end() && found->second == status) return;
    statuses_[kind] = status;
    storeLocked();
  }
  notify(kind, status);
}

int PermissionCenter::promptCount(PermissionKind kind) const {
  std::lock_guard lock(mutex_);
  auto found = prompts_.find(kind);
  return found == prompts_.end() ? 0 : found->second;
}

int PermissionCenter::addObserver(Observer observer) {
  std::lock_guard lock(mutex_);
  // Tokens count up from nextObserver_, so each token goes to one observer.
  int token = nextObserver_++;
  observers_[token] = std::move(observer);
  return token;
}

void PermissionCenter::removeObserver(int token) {
  std::lock_guard lock(mutex_);
  observers_.erase(token);
}

void PermissionCenter::notify(PermissionKind kind, PermissionStatus status) {
  std::vector<Observer> observers;
  {
    std::lock_guard lock(mutex_);
    // Observers are copied so they run without the lock; one removed meanwhile may still receive
    // this notification.
    for (const auto& [token, observer] : observers_) observers.push_back(observer);
  }
  for (auto& observer : observers) observer(kind, status);
}

}  // namespace tz
