#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tz {

enum class FileChooserMode { open, save };
// What files an open request offers.
enum class FileChooserKind { anyFile, images };

struct FileChooserRequest {
  FileChooserMode mode = FileChooserMode::open;
  FileChooserKind kind = FileChooserKind::anyFile;
  std::string title;
  // The file name a save request starts with.
  std::string suggestedName;
  friend bool operator==(const FileChooserRequest&, const FileChooserRequest&) = default;
};

// Asks the user for one file: one to open, or where to save one. The answer
// (none when the user cancelled or the desktop cannot ask) arrives later, on
// the main queue, never during `choose`.
class FileChooser {
 public:
  using Answer = std::function<void(std::optional<std::filesystem::path>)>;

  virtual ~FileChooser() = default;
  virtual void choose(FileChooserRequest request, Answer answer) = 0;

  // The desktop's chooser: $TEZMO_PICK_FILE answers every request when set
  // (empty cancels; for a save, a folder gets the suggested name), else the
  // desktop's file dialog, which uses the desktop portal where there is one.
  // Without a widgets application nothing can be shown: the answer is none
  // and the misuse channel says why.
  static std::shared_ptr<FileChooser> desktop();
  // The chooser the app asks; the desktop's unless replaced.
  static std::shared_ptr<FileChooser> shared();
  static void setShared(std::shared_ptr<FileChooser> chooser);
};

// A chooser for tests: records each request and answers it from a queue of
// scripted answers (none once the queue is empty) on the main queue.
class ScriptedFileChooser : public FileChooser {
 public:
  void choose(FileChooserRequest request, Answer answer) override;

  void enqueueAnswer(std::optional<std::filesystem::path> answer);
  const std::vector<FileChooserRequest>& requests() const { return requests_; }

 private:
  std::deque<std::optional<std::filesystem::path>> answers_;
  std::vector<FileChooserRequest> requests_;
};

}  // namespace tz
