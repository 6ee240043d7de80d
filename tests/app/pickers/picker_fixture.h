#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/pickers/picker_services.h"
#include "dispatch/main_queue.h"
#include "graphics/bitmap.h"
#include "graphics/image.h"
#include "system/permission_center.h"
#include "temporary_folder.h"
#include "uikit/alert_controller.h"
#include "uikit/application.h"
#include "uikit/window.h"
#include "uikit/window_scene.h"

namespace tz::testing {

// Answers every permission prompt with `answer` and counts the prompts.
class AnsweringPrompter : public PermissionPrompter {
 public:
  std::optional<bool> answer = true;
  int asked = 0;
  void ask(PermissionKind, std::function<void(std::optional<bool>)> reply) override {
    ++asked;
    reply(answer);
  }
};

// A file chooser the test answers when it likes, as a user would.
class WaitingFileChooser : public FileChooser {
 public:
  void choose(FileChooserRequest request, Answer answer) override {
    requests.push_back(std::move(request));
    pending_ = std::move(answer);
  }
  // Answers the open request; false when none is open.
  bool answer(std::optional<std::filesystem::path> file) {
    if (!pending_) return false;
    auto answer = std::move(pending_);
    pending_ = nullptr;
    answer(std::move(file));
    return true;
  }
  std::vector<FileChooserRequest> requests;

 private:
  Answer pending_;
};

// A key window with a plain root controller, a permission centre of its own
// and a scripted file chooser.
class PickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UIApplication::shared().reset();
    root_ = std::make_shared<UIViewController>();
    scene_ = std::make_shared<UIWindowScene>();
    scene_->setActivationState(UISceneActivationState::foregroundActive);
    UIApplication::shared().connect(scene_);
    window_ = std::make_shared<UIWindow>();
    window_->setWindowScene(scene_);
    window_->setRootViewController(root_);
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    settle();
    UIApplication::shared().reset();
  }

  PickerServices services(std::vector<std::shared_ptr<CaptureDevice>> cameras = {}) {
    return {PermissionRequests({center_, [] { return nullptr; }, [] { return false; }}),
            CaptureDeviceProvider::constant(std::move(cameras)), chooser_};
  }

  // Lets presentations and dismissals run to their end on the clock.
  void settle() {
    MainQueue::shared().runUntilIdle();
    MainQueue::shared().advance(1);
    if (window_) window_->layoutIfNeeded();
    MainQueue::shared().runUntilIdle();
  }

  // Records an image handed to a completion and whether the picker had
  // closed by then.
  std::function<void(Image)> recordPhoto() {
    return [this](Image image) {
      photos_.push_back(image);
      closedBeforeDelivery_.push_back(presented() == nullptr);
    };
  }

  std::shared_ptr<UIViewController> presented() const { return root_->presentedViewController(); }
  std::shared_ptr<UIAlertController> presentedAlert() const {
    return std::dynamic_pointer_cast<UIAlertController>(presented());
  }
  // The controller a presented picker view wraps.
  template <typename Picker>
  std::shared_ptr<Picker> presentedPicker() const {
    auto host = presented();
    if (!host || host->children().empty()) return nullptr;
    return std::dynamic_pointer_cast<Picker>(host->children().front());
  }

  static std::vector<std::string> actionTitles(const UIAlertController& alert) {
    std::vector<std::string> titles;
    for (const auto& action : alert.actions()) titles.push_back(action->title().value_or(""));
    return titles;
  }

  static Image solidImage(int width, int height, std::uint8_t level = 0x80) {
    auto bitmap = Bitmap::make(width, height);
    for (auto& byte : bitmap->bytes) byte = level;
    return Image(std::shared_ptr<const Bitmap>(bitmap));
  }

  MainQueueTestScope queue_;
  TemporaryFolder folder_;
  std::shared_ptr<AnsweringPrompter> prompter_ = std::make_shared<AnsweringPrompter>();
  std::shared_ptr<PermissionCenter> center_ =
      std::make_shared<PermissionCenter>(folder_ / "permissions.json", prompter_);
  std::shared_ptr<WaitingFileChooser> chooser_ = std::make_shared<WaitingFileChooser>();
  std::shared_ptr<UIViewController> root_;
  std::vector<Image> photos_;
  std::vector<bool> closedBeforeDelivery_;
  std::shared_ptr<UIWindowScene> scene_;
  std::shared_ptr<UIWindow> window_;
};

}  // namespace tz::testing
