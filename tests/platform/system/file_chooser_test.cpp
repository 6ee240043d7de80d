/*
 * Tests the two file choosers: the desktop one, which answers from TEZMO_PICK_FILE whenever the
 * variable is set, even to an empty value, and otherwise shows a Qt file dialog; and the scripted
 * one, which answers from a queue the test fills. Answers are delivered through the main queue,
 * never inside choose, so each check drains the queue before looking. PickFileVariable scopes the
 * variable to one case, and misuse records are cleared around each test so the final check sees
 * only this test's.
 */
#include "system/file_chooser.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QFileDialog>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dispatch/main_queue.h"
#include "misuse_channel.h"
#include "temporary_folder.h"

namespace tz {
namespace {

using testing::TemporaryFolder;

// Sets or clears TEZMO_PICK_FILE for one test.
class PickFileVariable {
 public:
  // The value overwrites any earlier one; with no value the variable is removed, so the desktop
  // chooser falls back to its dialog.
  explicit PickFileVariable(const std::optional<std::string>& value) {
    if (value) {
      ::setenv("TEZMO_PICK_FILE", value->c_str(), 1);
    } else {
      ::unsetenv("TEZMO_PICK_FILE");
    }
  }
  // Always removed at the end, whichever way the constructor left it.
  ~PickFileVariable() { ::unsetenv("TEZMO_PICK_FILE"); }
};

class FileChooserTest : public ::testing::Test {
 protected:
  // Cleared on both sides of each test so misuse recorded by one test is never seen by another.
  void SetUp() override { clearRecordedMisuse(); }
  void TearDown() override { clearRecordedMisuse(); }

  // The answer, which must not arrive during `choose` itself.
  std::optional<std::filesystem::path> ask(FileChooser& chooser, FileChooserRequest request) {
    bool answered = false;
    std::optional<std::filesystem::path> file;
    chooser.choose(std::move(request), [&](std::optional<std::filesystem::path> answer) {
      answered = true;
      file = std::move(answer);
    });
    // The callback must not have run inside choose itself.
    EXPECT_FALSE(answered) << "answered inside choose";
    // Draining the queue must deliver the answer, whether a path or nullopt.
    MainQueue::shared().runUntilIdle();
    EXPECT_TRUE(answered);
    return file;
  }

  MainQueueTestScope queue_;
  TemporaryFolder folder_;
};

TEST_F(FileChooserTest, ThePickFileVariableAnswersEveryRequest) {
  const auto photo = folder_.write("photo.jpg", "x");
  const FileChooserRequest open{FileChooserMode::open, FileChooserKind::images, "Photo", ""};
  const FileChooserRequest save{FileChooserMode::save, FileChooserKind::anyFile, "Save",
                                "Text.txt"};
  struct Case {
    std::string variable;
    FileChooserRequest request;
    std::optional<std::filesystem::path> expected;
  };
  // For open, only an existing file is an answer. For save, a folder yields the request's
  // suggested name inside it, so folder_ with "Text.txt" gives folder_/Text.txt, and a file path
  // is taken even though the file does not exist yet. An empty value answers nullopt in both
  // modes.
  const Case cases[] = {
      {photo.string(), open, photo},
      {(folder_ / "missing.jpg").string(), open, std::nullopt},
      {"", open, std::nullopt},
      {"", save, std::nullopt},
      {folder_.path().string(), save, folder_ / "Text.txt"},
      {(folder_ / "new.txt").string(), save, folder_ / "new.txt"},
  };
  for (const auto& c : cases) {
    // Scoped to the iteration, so each case sets its own value and it is removed before the next.
    PickFileVariable variable(c.variable);
    EXPECT_EQ(ask(*FileChooser::desktop(), c.request), c.expected) << c.variable;
  }
}

TEST_F(FileChooserTest, TheScriptedChooserRecordsRequestsAndAnswersInOrder) {
  ScriptedFileChooser chooser;
  // Answers are used in the order queued, one per request.
  chooser.enqueueAnswer(folder_ / "a.png");
  chooser.enqueueAnswer(std::nullopt);
  const FileChooserRequest request{FileChooserMode::open, FileChooserKind::images, "Photo", ""};
  EXPECT_EQ(ask(chooser, request), folder_ / "a.png");
  EXPECT_EQ(ask(chooser, request), std::nullopt);
  EXPECT_EQ(ask(chooser, request), std::nullopt);  // nothing scripted any more
  // Every request is recorded, including the one answered with nothing scripted.
  EXPECT_EQ(chooser.requests(), std::vector<FileChooserRequest>(3, request));
}

// Returns the first visible file dialog among Qt's top-level widgets, or nullptr while none is
// showing; choose returns with the dialog still open, so the test can find and drive it.
QFileDialog* openDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
      return dialog;
    }
  }
  return nullptr;
}

TEST_F(FileChooserTest, TheDesktopDialogOffersImagesAndAnswersWhatTheUserChose) {
  // Removed so the desktop chooser shows its real dialog instead of answering from the variable.
  PickFileVariable variable(std::nullopt);
  const auto photo = folder_.write("photo.png", "x");
  auto chooser = FileChooser::desktop();
  std::vector<std::optional<std::filesystem::path>> answers;
  auto record = [&](std::optional<std::filesystem::path> file) { answers.push_back(file); };

  chooser->choose({FileChooserMode::open, FileChooserKind::images, "Choose a Photo", ""}, record);
  QFileDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
  // An images request filters by image MIME types only.
  EXPECT_TRUE(dialog->mimeTypeFilters().contains("image/jpeg"));
  EXPECT_FALSE(dialog->mimeTypeFilters().contains("text/plain"));
  // It starts on a filter that shows photos of every common type at once.
  const QString shown = dialog->selectedNameFilter();
  for (const char* pattern : {"*.png", "*.jpg", "*.jpeg", "*.bmp", "*.gif"}) {
    EXPECT_TRUE(shown.contains(pattern)) << pattern << " in " << shown.toStdString();
  }
  EXPECT_FALSE(shown.contains("*.txt"));
  dialog->selectFile(QString::fromStdString(photo.string()));
  static_cast<QDialog*>(dialog)->accept();  // as the dialog's Open button does
  // Accepting only queues the answer; draining the queue delivers it to record.
  MainQueue::shared().runUntilIdle();

  chooser->choose({FileChooserMode::save, FileChooserKind::anyFile, "Save", "Text.txt"}, record);
  dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
  // Rejecting answers nullopt.
  dialog->reject();
  MainQueue::shared().runUntilIdle();

  EXPECT_EQ(answers, (std::vector<std::optional<std::filesystem::path>>{photo, std::nullopt}));
  // Neither request was reported as misuse.
  EXPECT_TRUE(testing::misuseChannelIsEmpty());
}

}  // namespace
}  // namespace tz
