/*
 * Sets up the settings screen for tests: a fresh, active window scene hosting SettingsSceneView,
 * in-memory app and developer settings, and fakes for analytics, link opening, mail and sharing,
 * which all append to one shared Journal in call order. The constructor resets the screen,
 * application and haptics singletons and installs the fake opener. show rebuilds the application
 * state and the window, and settle advances the main queue and then lays out and updates the
 * graph. Tests steer the fakes through the public flags and can keep the mail and share
 * completions to answer later. The destructor drains the queue before it drops the window and
 * clears the singletons.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/analytics/analytics.h"
#include "app/haptics/haptics.h"
#include "dispatch/main_queue.h"
#include "foundation/user_defaults.h"
#include "graphics/text_measurer.h"
#include "shell/settings/settings_scene_view.h"
#include "swiftui/hosting_controller.h"
#include "swiftui/inspection.h"
#include "uikit/application.h"
#include "uikit/feedback_generator.h"
#include "uikit/screen.h"
#include "uikit/window.h"
#include "uikit/window_scene.h"
#include "utils/core/recording_error_tracker.h"

namespace tz::testing {

// One journal of what the screen did, in order: "event <name> <value>",
// "open <url>", "share <text>", "mail <recipient>".
using Journal = std::shared_ptr<std::vector<std::string>>;

// Analytics over throwaway in-memory defaults; log writes each plain event as one journal line and
// drops events that are not plain.
class JournalAnalytics : public Analytics {
 public:
  explicit JournalAnalytics(Journal journal)
      : Analytics(UserDefaults::inMemory(), {}), journal_(std::move(journal)) {}
  void log(const AnalyticsEvent& event) override {
    const AnalyticsEvent::Plain* plain = event.asPlain();
    if (!plain) return;
    std::string line = "event " + plain->name;
    // Parameters follow in the params map's order; for example, the name Settings Cell Pressed
    // with Value=rateApp gives the line "event Settings Cell Pressed Value=rateApp".
    for (const auto& [key, value] : plain->params) line += " " + key + "=" + value;
    journal_->push_back(line);
  }

 private:
  Journal journal_;
};

// URL opener whose answers are set by the tests; each open is journaled before the completion is
// called with openResult.
class JournalOpener : public URLOpener {
 public:
  explicit JournalOpener(Journal journal) : journal_(std::move(journal)) {}
  bool canOpen(const URL&) const override { return canOpenResult; }
  void open(const URL& url, std::function<void(bool)> completion) override {
    journal_->push_back("open " + url.absoluteString());
    if (completion) completion(openResult);
  }
  bool canOpenResult = true;
  // Whether a program took the link (false: no browser here).
  bool openResult = true;

 private:
  Journal journal_;
};

// The settings screen in the key window of an active scene, over in-memory
// settings, with every outside effect written to the journal.
class SettingsFixture : public ::testing::Test {
 protected:
  SettingsFixture() {
    UIScreen::main().reset();
    UIApplication::shared().reset();
    // The fake opener is installed before any view exists, so link taps reach the journal.
    UIApplication::shared().setURLOpener(opener);
    setTextMeasurer(nullptr);
    // Haptics read the fixture's settings, so changing vibrationOn decides whether taps record a
    // haptic.
    setAppHaptics(std::make_shared<Haptics>(settings));
    HapticLog::shared().clear();
  }
  ~SettingsFixture() override {
    // Queued work runs while the window and the singletons are still set.
    MainQueue::shared().runUntilIdle();
    window.reset();
    setAppHaptics(nullptr);
    HapticLog::shared().clear();
    UIApplication::shared().reset();
  }

  SettingsServices services() {
    SettingsServices services;
    services.settings = settings;
    services.devSettings = devSettings;
    services.analytics = analytics;
    services.application = &UIApplication::shared();
    // These lambdas read the fixture's flags through this at each call, so changing a flag after
    // show takes effect the next time it is read.
    services.showsDevelopment = [this] { return developmentTweak; };
    services.mail.canSendMail = [this] { return canSendMail; };
    // Writes one journal line per recipient, then either keeps the completion in heldMail or calls
    // it at once with mailTaken.
    services.mail.compose = [this](const MailDraft& draft, std::function<void(bool)> completion) {
      for (const std::string& recipient : draft.recipients) journal->push_back("mail " + recipient);
      if (holdMail) {
        heldMail = std::move(completion);
      } else if (completion) {
        completion(mailTaken);
      }
    };
    services.shareFromTop = [this](const ShareContent& content, const Rect&,
                                   ShareService::ShareCompletion completion) {
      // Only string items are named; any other item is journaled as "?". The completion is kept,
      // so the test decides how the share ends.
      const auto* text = std::get_if<std::string>(&content.item.value);
      journal->push_back("share " + (text ? *text : std::string("?")));
      shareCompletion = std::move(completion);
    };
    return services;
  }

  // Shows the screen as the root of a new window, the only one, and lays it
  // out.
  void show() {
    // Resets the application again, so that each show in a loop starts with a single connected
    // scene, then installs the opener once more.
    UIApplication::shared().reset();
    UIApplication::shared().setURLOpener(opener);
    auto scene = std::make_shared<UIWindowScene>();
    scene->setActivationState(UISceneActivationState::foregroundActive);
    UIApplication::shared().connect(scene);
    window = std::make_shared<UIWindow>(scene);
    host = std::make_shared<UIHostingController>(ui::View(SettingsSceneView(services())));
    window->setRootViewController(host);
    window->makeKeyAndVisible();
    settle();
  }
  void settle() {
    // Runs the work queued up to one second ahead before laying out, so the effects of the last
    // action show in the graph.
    MainQueue::shared().advance(1);
    window->layoutIfNeeded();
    host->graph().updateIfNeeded();
  }
  ui::ViewGraph& graph() { return host->graph(); }

  // Taps the row titled `title` on the screen.
  void tapRow(const std::string& title) {
    const ui::Node* text = ui::findText(graph(), title);
    // Throws, so a missing row fails the test instead of quietly tapping nothing.
    if (!text) throw std::runtime_error("no row " + title);
    ui::TouchDriver(graph()).tap(*text);
    settle();
  }

  MainQueueTestScope queue_;
  ScopedRecordingTracker tracker_;
  // Declared before analytics and opener, which are built from it; members are initialized in
  // declaration order.
  Journal journal = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<AppSettings> settings = std::make_shared<AppSettings>(UserDefaults::inMemory());
  std::shared_ptr<DevSettings> devSettings =
      std::make_shared<DevSettings>(UserDefaults::inMemory());
  std::shared_ptr<JournalAnalytics> analytics = std::make_shared<JournalAnalytics>(journal);
  std::shared_ptr<JournalOpener> opener = std::make_shared<JournalOpener>(journal);
  bool developmentTweak = false;
  bool canSendMail = true;
  bool mailTaken = true;
  // The mail program's launcher answers only when the test calls heldMail.
  bool holdMail = false;
  std::function<void(bool)> heldMail;
  ShareService::ShareCompletion shareCompletion;
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UIHostingController> host;
};

}  // namespace tz::testing
