/*
 * Creates and holds the process-wide file chooser and implements the fixed, dialog-backed and
 * scripted choosers. FileChooser::shared builds the desktop chooser under a mutex on first use,
 * and setShared replaces it at any time. Each chooser here hands its answer to answerLater, which
 * posts it to the main queue, so choose always returns before the answer runs. A set
 * TEZMO_PICK_FILE selects the fixed chooser over the real dialog.
 */
#include "system/file_chooser.h"

#include <cstdlib>
#include <mutex>
#include <system_error>
#include <utility>

#include "dispatch/main_queue.h"
#include "system/detail/file_dialog.h"

namespace tz {
namespace {

// Function-local statics are built on first call, so the mutex and the slot exist no matter which
// static initialisers run first.
std::mutex& sharedMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<FileChooser>& sharedSlot() {
  static std::shared_ptr<FileChooser> chooser;
  return chooser;
}

// Posts even when the answer is already known, so no caller sees its callback during choose; an
// empty Answer is skipped.
void answerLater(FileChooser::Answer answer, std::optional<std::filesystem::path> file) {
  MainQueue::shared().async([answer = std::move(answer), file = std::move(file)] {
    if (answer) answer(file);
  });
}

// Answers from a fixed path, for demos and end-to-end runs.
class FixedFileChooser : public FileChooser {
 public:
  explicit FixedFileChooser(std::string answer) : answer_(std::move(answer)) {}

  void choose(FileChooserRequest request, Answer answer) override {
    answerLater(std::move(answer), resolve(request));
  }

 private:
  // For a save, a directory gets only the file-name part of suggestedName appended: "/tmp" with
  // "a/b.png" gives "/tmp/b.png", and the result need not exist. An open needs the path to exist.
  // A failed filesystem check counts as false.
  std::optional<std::filesystem::path> resolve(const FileChooserRequest& request) const {
    if (answer_.empty()) return std::nullopt;
    std::filesystem::path file(answer_);
    std::error_code error;
    if (request.mode == FileChooserMode::save) {
      if (std::filesystem::is_directory(file, error) && !request.suggestedName.empty()) {
        file /= std::filesystem::path(request.suggestedName).filename();
      }
      return file;
    }
    if (!std::filesystem::exists(file, error)) return std::nullopt;
    return file;
  }

  std::string answer_;
};

class DialogFileChooser : public FileChooser {
 public:
  void choose(FileChooserRequest request, Answer answer) override {
    // mutable lets the captured answer be moved out; the dialog's result is posted to the main
    // queue again rather than answered inline.
    detail::showFileDialog(request, [answer = std::move(answer)](auto file) mutable {
      answerLater(std::move(answer), std::move(file));
    });
  }
};

}  // namespace

std::shared_ptr<FileChooser> FileChooser::desktop() {
  // A set but empty value still yields a FixedFileChooser, whose resolve then answers none to
  // every request.
  if (const char* fixed = std::getenv("TEZMO_PICK_FILE")) {
    return std::make_shared<FixedFileChooser>(fixed);
  }
  return std::make_shared<DialogFileChooser>();
}

std::shared_ptr<FileChooser> FileChooser::shared() {
  std::lock_guard lock(sharedMutex());
  if (!sharedSlot()) sharedSlot() = desktop();
  return sharedSlot();
}

void FileChooser::setShared(std::shared_ptr<FileChooser> chooser) {
  std::lock_guard lock(sharedMutex());
  sharedSlot() = std::move(chooser);
}

// The request is recorded before answering; an empty queue answers none, and an enqueued nullopt
// also answers none but uses up its place.
void ScriptedFileChooser::choose(FileChooserRequest request, Answer answer) {
  requests_.push_back(std::move(request));
  std::optional<std::filesystem::path> file;
  if (!answers_.empty()) {
    file = std::move(answers_.front());
    answers_.pop_front();
  }
  answerLater(std::move(answer), std::move(file));
}

void ScriptedFileChooser::enqueueAnswer(std::optional<std::filesystem::path> answer) {
  answers_.push_back(std::move(answer));
}

}  // namespace tz
