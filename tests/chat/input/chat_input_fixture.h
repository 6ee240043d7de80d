#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/analytics/analytics.h"
#include "app/haptics/haptics.h"
#include "app/settings/app_settings.h"
#include "chat/input/chat_input_services.h"
#include "chat/input/message_input_view.h"
#include "dispatch/main_queue.h"
#include "foundation/data_root.h"
#include "foundation/user_defaults.h"
#include "graphics/bitmap.h"
#include "graphics/text_measurer.h"
#include "media/audio_session.h"
#include "swiftui/environment.h"
#include "swiftui/inspection.h"
#include "swiftui/view_graph.h"
#include "system/permission_center.h"
#include "temporary_folder.h"
#include "uikit/alert_controller.h"
#include "uikit/application.h"
#include "uikit/feedback_generator.h"
#include "uikit/screen.h"
#include "uikit/view_controller.h"
#include "uikit/window.h"
#include "uikit/window_scene.h"
#include "utils/core/recording_error_tracker.h"

namespace tz::testing {

// Answers each permission prompt as set for its kind (no answer: the prompt
// stays open) and records what was asked.
class ScriptedPrompter : public PermissionPrompter {
 public:
  void ask(PermissionKind kind, std::function<void(std::optional<bool>)> answer) override {
    asked.push_back(kind);
    auto found = answers.find(kind);
    if (found != answers.end()) answer(found->second);
  }
  std::map<PermissionKind, bool> answers;
  std::vector<PermissionKind> asked;
};

// The user's languages for the scope: LANG and LANGUAGE as given, LC_ALL and
// LC_MESSAGES unset; all four are put back afterwards.
class ScopedLanguage {
 public:
  explicit ScopedLanguage(const std::string& lang,
                          const std::optional<std::string>& language = std::nullopt) {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
    setenv("LANG", lang.c_str(), 1);
    if (language) setenv("LANGUAGE", language->c_str(), 1);
  }
  ~ScopedLanguage() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name, value->c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
  }
  ScopedLanguage(const ScopedLanguage&) = delete;
  ScopedLanguage& operator=(const ScopedLanguage&) = delete;

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

inline const ui::Node& require(const ui::Node* node, const std::string& what) {
  if (!node) throw std::runtime_error("no node: " + what);
  return *node;
}

// A window to present alerts in, the app's data folder in a temporary
// folder, recorded analytics, haptics and soft assertions, a permission
// centre with a scripted prompter, and pickers that hand back `pickedImage`.
class ChatInputTest : public ::testing::Test {
 protected:
  ChatInputTest() {
    UIScreen::main().reset();
    UIApplication::shared().reset();
    opener = std::make_shared<RecordingURLOpener>();
    UIApplication::shared().setURLOpener(opener);
    setTextMeasurer(std::make_shared<FixedTextMeasurer>());
    setDataRootOverride(folder.path());
    settings->vibrationOn = true;
    setAppHaptics(std::make_shared<Haptics>(settings));
    HapticLog::shared().clear();
    AudioSession::sharedInstance().resetForTesting();

    scene = std::make_shared<UIWindowScene>();
    scene->setActivationState(UISceneActivationState::foregroundActive);
    UIApplication::shared().connect(scene);
    window = std::make_shared<UIWindow>(scene);
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();

    permissions = std::make_shared<PermissionCenter>(folder / "permissions.json", prompter);
    auto made = std::make_shared<ChatInputServices>();
    made->analytics = analytics;
    made->files = Files::live();
    made->permissions = permissions;
    made->permissionRequests = std::make_shared<PermissionRequests>(PermissionRequests::Services{
        permissions, [analytics = analytics] { return analytics; }, [] { return false; }});
    made->speechAuthorization = std::make_shared<SpeechAuthorizationCenter>(permissions);
    made->recorder.audioSession = &AudioSession::sharedInstance();
    made->presentCamera = [this](std::function<void(const Image&)> completion) {
      pickers.push_back("camera");
      if (pickedImage) completion(*pickedImage);
    };
    made->presentPhotoLibrary = [this](ChatInputServices::ImageLoading loading,
                                       std::function<void(const Image&)> completion) {
      pickers.push_back("photos");
      photoPickedAt = MainQueue::shared().now();
      if (photoReadSeconds) {
        // A slow read: the picker closes, then the photo comes later.
        loading(true);
        MainQueue::shared().asyncAfter(*photoReadSeconds, [this, loading, completion] {
          if (pickedImage) {
            completion(*pickedImage);
          } else {
            loading(false);
          }
        });
        return;
      }
      if (pickedImage) completion(*pickedImage);
    };
    mutableServices = made;
  }
  ~ChatInputTest() override {
    MainQueue::shared().runUntilIdle();
    // An alert left up holds its presenter; close it so nothing outlives the test.
    if (root->presentedViewController()) root->dismiss(false);
    MainQueue::shared().advance(1);
    setAppHaptics(nullptr);
    HapticLog::shared().clear();
    setTextMeasurer(nullptr);
    setDataRootOverride(std::nullopt);
    UIApplication::shared().reset();
    AudioSession::sharedInstance().resetForTesting();
  }

  std::shared_ptr<const ChatInputServices> services() const { return mutableServices; }

  // The bar as a host shows it, over the test's services; actions are
  // recorded and answered with `accept`.
  ui::View bar(bool generating = false) {
    return ui::View(MessageInputView{generating, "Type your message...",
                                     [this](const MessageInputAction& action) {
                                       actions.push_back(action);
                                       return accept;
                                     }})
        .environment<ChatInputServicesKey>(services());
  }

  // The alert or sheet presented over the root, if any.
  std::shared_ptr<UIAlertController> presentedAlert() const {
    return std::dynamic_pointer_cast<UIAlertController>(root->presentedViewController());
  }
  void dismissAlert(const std::string& button) {
    auto alert = presentedAlert();
    ASSERT_TRUE(alert);
    ASSERT_TRUE(alert->tapAction(button));
    // The handler runs once the alert has gone.
    MainQueue::shared().advance(1);
  }

  std::vector<std::string> eventNames() const {
    std::vector<std::string> names;
    for (const auto& event : analytics->events()) {
      if (const auto* plain = event.asPlain()) names.push_back(plain->name);
    }
    return names;
  }

  static Image photo(int width, int height) { return Image(Bitmap::make(width, height), 1); }

  // Dictation is ready only in a language with a speech model; the tests do
  // not depend on the machine's.
  ScopedLanguage language{"en_US.UTF-8"};
  MainQueueTestScope queue;
  TemporaryFolder folder;
  ScopedRecordingTracker tracker;
  std::shared_ptr<RecordingURLOpener> opener;
  std::shared_ptr<AppSettings> settings = std::make_shared<AppSettings>(UserDefaults::inMemory());
  std::shared_ptr<HistoryAnalytics> analytics =
      std::make_shared<HistoryAnalytics>(UserDefaults::inMemory());
  std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
  std::shared_ptr<PermissionCenter> permissions;
  std::shared_ptr<ChatInputServices> mutableServices;
  std::shared_ptr<UIWindowScene> scene;
  std::shared_ptr<UIViewController> root = std::make_shared<UIViewController>();
  std::shared_ptr<UIWindow> window;
  std::optional<Image> pickedImage;
  // When set, the photo library reads the picked photo for this long (and
  // fails without a pickedImage).
  std::optional<double> photoReadSeconds;
  // When the photo library was last asked for a photo (the queue's clock).
  double photoPickedAt = 0;
  std::vector<std::string> pickers;
  std::vector<MessageInputAction> actions;
  bool accept = true;
};

}  // namespace tz::testing
