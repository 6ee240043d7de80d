/*
 * Tests the photo picker opened through PhotoPickerView::present. It checks which permission
 * states open the sheet and which show a no-access alert, how a chosen file becomes an image
 * handed to the completion, and how unreadable files and alerts shown over the sheet are handled.
 * Each test drives the flow as the fixture's scripted chooser allows a user to: present and
 * settle, then answer the chooser, wait for the worker pool and settle again so the result and the
 * dismissal reach the main queue. Outcomes are read from photos_ and closedBeforeDelivery_, which
 * the recordPhoto completion fills.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/pickers/photo_picker_view.h"
#include "dispatch/worker_pool.h"
#include "foundation/file_manager.h"
#include "picker_fixture.h"
#include "uikit/alert_controller.h"

namespace tz::testing {
namespace {

class PhotoPickerTest : public PickerTest {
 protected:
  // Settles after presenting so the sheet's presentation has run to its end before a test inspects
  // presented().
  void presentPhotos() {
    PhotoPickerView::present(recordPhoto(), services());
    settle();
  }
  // The user answers the chooser; the file is read and the picker closes.
  void answerChooser(std::optional<std::filesystem::path> file) {
    // The assertion fails when the chooser holds no open request, that is when the picker never
    // asked for a file. Being in a helper, it returns only from here.
    ASSERT_TRUE(chooser_->answer(std::move(file)));
    // The later loading test shows the file is read after the answer, off the main queue. The pool
    // must drain before settle() can deliver the result and close the sheet, or the assertions
    // would run before either happened.
    WorkerPool::shared().waitUntilIdle();
    settle();
  }
};

// Table-driven over the five statuses. Each case rebuilds the window through SetUp and TearDown so
// one case's presented controller does not leak into the next.
TEST_F(PhotoPickerTest, OnlyAuthorisedOrLimitedAccessShowsThePicker) {
  struct Case {
    PermissionStatus status;
    bool showsPicker;
  };
  const Case cases[] = {
      {PermissionStatus::authorized, true},     {PermissionStatus::limited, true},
      {PermissionStatus::denied, false},        {PermissionStatus::restricted, false},
      {PermissionStatus::notDetermined, false},  // the prompt below refuses
  };
  // With the prompter refusing, notDetermined leads to a prompt answered false, so it ends in the
  // alert branch like denied.
  prompter_->answer = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.status));
    // SetUp rebuilds the application, scene and window, but folder_, prompter_ and chooser_ stay
    // the same across cases, which is why the request count is compared to a baseline.
    SetUp();
    // Each case gets a fresh centre on its own file, named after the status's integer value, so no
    // case starts from a status written by another.
    center_ = std::make_shared<PermissionCenter>(
        folder_ / ("photos-" + std::to_string(static_cast<int>(c.status)) + ".json"), prompter_);
    // notDetermined is left unset so the centre starts undecided and the picker has to prompt.
    if (c.status != PermissionStatus::notDetermined) {
      center_->setStatus(PermissionKind::photos, c.status);
    }
    // Requests pile up in the shared chooser across cases, so this count is the baseline before
    // presenting.
    const auto asked = chooser_->requests.size();
    presentPhotos();
    if (c.showsPicker) {
      auto picker = presentedPicker<PhotoPickerController>();
      ASSERT_NE(picker, nullptr);
      EXPECT_EQ(presented()->modalPresentationStyle, UIModalPresentationStyle::formSheet);
      EXPECT_EQ(picker->configuration().filter, PhotoPickerFilter::images);
      EXPECT_EQ(picker->configuration().selectionLimit, 1);
      ASSERT_EQ(chooser_->requests.size(), asked + 1);
      EXPECT_EQ(chooser_->requests.back().kind, FileChooserKind::images);
      EXPECT_EQ(chooser_->requests.back().mode, FileChooserMode::open);
      answerChooser(std::nullopt);  // the user cancelled
      EXPECT_EQ(presented(), nullptr);
    } else {
      auto alert = presentedAlert();
      ASSERT_NE(alert, nullptr);
      EXPECT_EQ(alert->alertTitle(), "No Access");
      EXPECT_EQ(alert->message(), "Please Allow Access to Photos");
      EXPECT_EQ(actionTitles(*alert), (std::vector<std::string>{"Cancel", "Settings"}));
      // The alert path must not open the chooser at all.
      EXPECT_EQ(chooser_->requests.size(), asked);
    }
    TearDown();
  }
  // Cancelling and refusing together deliver no image in any case.
  EXPECT_TRUE(photos_.empty());
}

TEST_F(PhotoPickerTest, APickedImageArrivesUprightAfterThePickerHasClosed) {
  center_->setStatus(PermissionKind::photos, PermissionStatus::authorized);
  const auto file = folder_ / "photo.png";
  FileManager::writeAtomically(file, solidImage(30, 20).pngData());
  presentPhotos();
  ASSERT_NE(presentedPicker<PhotoPickerController>(), nullptr);
  answerChooser(file);
  EXPECT_EQ(presented(), nullptr);
  ASSERT_EQ(photos_.size(), 1u);
  EXPECT_EQ(photos_[0].size(), (Size{30, 20}));
  // recordPhoto stores presented() == nullptr at delivery time, so {true} means the sheet was gone
  // before the completion ran.
  EXPECT_EQ(closedBeforeDelivery_, std::vector<bool>{true});
}

// An alert that comes up over the open picker (a report of the app's) does
// not keep the picker's sheet up once the user has chosen or cancelled: the
// sheet goes, the alert stays on screen, and the photo arrives.
TEST_F(PhotoPickerTest, AnAlertOverThePickerNeitherKeepsItOpenNorIsLost) {
  center_->setStatus(PermissionKind::photos, PermissionStatus::authorized);
  const auto file = folder_ / "photo.png";
  FileManager::writeAtomically(file, solidImage(30, 20).pngData());
  // Runs once choosing the file and once cancelling. photos_ is cleared so the count checks only
  // the current round.
  for (const bool chosen : {true, false}) {
    SCOPED_TRACE(chosen ? "chosen" : "cancelled");
    photos_.clear();
    presentPhotos();
    ASSERT_NE(presentedPicker<PhotoPickerController>(), nullptr);
    auto report = std::make_shared<UIAlertController>("Couldn\u2019t Save", "A report.",
                                                      UIAlertControllerStyle::alert);
    report->addAction(std::make_shared<UIAlertAction>("OK", UIAlertActionStyle::cancel));
    // The report is presented from the sheet itself, so it sits above the picker in the
    // presentation chain.
    presented()->present(report, true);
    settle();
    answerChooser(chosen ? std::optional(file) : std::nullopt);
    // Root's presented controller is now the report itself: the sheet between them was removed
    // while the alert was kept.
    EXPECT_TRUE(presented() == report) << "the sheet is gone and the alert is still shown";
    EXPECT_EQ(photos_.size(), chosen ? 1u : 0u);
    // After the report is dismissed nothing may be presented, so no sheet stayed hidden beneath
    // it.
    ASSERT_TRUE(report->tapAction("OK"));
    settle();
    EXPECT_TRUE(presented() == nullptr);
  }
}

TEST_F(PhotoPickerTest, AFileThatIsNoImageIsRefusedWithAClearMessage) {
  center_->setStatus(PermissionKind::photos, PermissionStatus::authorized);
  struct Case {
    std::string name;
    std::string contents;
    std::string says;
  };
  // Text saved under a .png name and an empty .jpg. Each must produce the unreadable-photo alert
  // with a message containing the case's phrase.
  const Case cases[] = {
      {"notes.png", "just some text", "is not an image"},
      {"empty.jpg", "", "is empty"},
  };
  for (const auto& c : cases) {
    presentPhotos();
    // folder_.write returns the path it wrote, which is handed straight to the chooser.
    answerChooser(folder_.write(c.name, c.contents));
    auto alert = presentedAlert();
    ASSERT_NE(alert, nullptr) << c.name;
    EXPECT_EQ(alert->alertTitle(), kPhotoUnreadableTitle);
    // value_or("") turns a missing message into a failed find instead of a throw from the
    // optional.
    EXPECT_NE(alert->message().value_or("").find(c.says), std::string::npos)
        << alert->message().value_or("");
    EXPECT_EQ(actionTitles(*alert), (std::vector<std::string>{"OK"}));
    alert->tapAction("OK");
    settle();
    EXPECT_EQ(presented(), nullptr);
  }
  EXPECT_TRUE(photos_.empty());
}

TEST_F(PhotoPickerTest, ThePickerTellsWhenItStartsAndFailsReadingAFile) {
  center_->setStatus(PermissionKind::photos, PermissionStatus::authorized);
  struct Case {
    std::string name;
    std::string contents;
    std::vector<bool> loading;
    std::size_t photos;
  };
  // A valid image reports only the start (true) and delivers one photo. A text file reports start
  // then failure (true, false) and delivers none.
  const Case cases[] = {
      {"photo.png", "", {true}, 1},
      {"notes.png", "just some text", {true, false}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    photos_.clear();
    std::vector<bool> loading;
    PhotoPickerView::present(recordPhoto(), services(),
                             [&loading](bool value) { loading.push_back(value); });
    settle();
    // Empty contents selects the valid case: the path is built here and a real 30 by 20 PNG is
    // written to it instead of going through folder_.write.
    const auto file = c.contents.empty() ? folder_ / c.name : folder_.write(c.name, c.contents);
    if (c.contents.empty()) FileManager::writeAtomically(file, solidImage(30, 20).pngData());
    ASSERT_TRUE(chooser_->answer(file));
    // Checked before the pool is waited on, so the start signal must come synchronously while the
    // chooser is answered.
    EXPECT_EQ(loading, std::vector<bool>{true}) << "told at once, on the main queue";
    WorkerPool::shared().waitUntilIdle();
    settle();
    // After the read, a failure appends false, while a successful read appends nothing more.
    EXPECT_EQ(loading, c.loading);
    EXPECT_EQ(photos_.size(), c.photos);
    // Only the failing case leaves an alert. Tapping OK clears it so every round ends with nothing
    // presented.
    if (auto alert = presentedAlert()) {
      alert->tapAction("OK");
      settle();
    }
    EXPECT_EQ(presented(), nullptr);
  }
}

}  // namespace
}  // namespace tz::testing
