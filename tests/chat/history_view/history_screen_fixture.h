#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/haptics/haptics.h"
#include "app/settings/app_settings.h"
#include "chat/history_view/chat_history_scene_view.h"
#include "graphics/image.h"
#include "graphics/text_measurer.h"
#include "render/view_snapshot.h"
#include "render_fixture.h"
#include "swiftui/inspection.h"
#include "swiftui/view_graph.h"
#include "uikit/application.h"
#include "uikit/feedback_generator.h"
#include "uikit/window.h"
#include "uikit/window_scene.h"
#include "view_model_fixture.h"

namespace tz::testing {

// A history over the test's data root with saved chats, the history screen
// over it, fixed text measures and the app's haptics (vibration on).
class HistoryScreenTest : public ChatViewModelTest {
 protected:
  void SetUp() override {
    ChatViewModelTest::SetUp();
    setTextMeasurer(std::make_shared<FixedTextMeasurer>());
    settings->vibrationOn = true;
    setAppHaptics(std::make_shared<Haptics>(settings));
    HapticLog::shared().clear();
  }
  void TearDown() override {
    graph.reset();
    UIApplication::shared().reset();
    scene_.reset();
    ChatViewModelTest::TearDown();
    setAppHaptics(nullptr);
    HapticLog::shared().clear();
    setTextMeasurer(nullptr);
  }

  // A chat with one exchange, saved with its modified date `modified`.
  Chat saveChat(const std::string& question, double modified) {
    Chat chat = Chat::make([this] { return Date::fromReferenceDate(clock += 1); });
    chat.messages = {userMessage(question), modelMessage("Answer to " + question)};
    chat.updateMetaMessage();
    chat.meta.modifiedDate = Date::fromReferenceDate(modified);
    history->save(chat);
    settle();
    return chat;
  }

  ChatHistorySceneView screen() {
    return ChatHistorySceneView(
        history, [this](Chat chat) { selected.push_back(std::move(chat)); }, [this] { ++closes; },
        analytics);
  }
  ui::ViewGraph& show() {
    graph = std::make_unique<ui::ViewGraph>(ui::View(screen()));
    graph->update();
    settle();
    return *graph;
  }
  void tapText(const std::string& text) {
    const ui::Node* node = ui::findText(*graph, text);
    ASSERT_NE(node, nullptr) << text;
    ui::TouchDriver(*graph).tap(*node);
    settle();
  }
  // `root` in the key window of a foreground scene of the shared application.
  std::shared_ptr<UIWindow> showInWindow(const std::shared_ptr<UIViewController>& root) {
    UIApplication::shared().reset();
    scene_ = std::make_shared<UIWindowScene>();
    scene_->setActivationState(UISceneActivationState::foregroundActive);
    UIApplication::shared().connect(scene_);
    auto window = std::make_shared<UIWindow>(scene_);
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    settle();
    return window;
  }
  // The window drawn, kept as `name` in $TEZMO_SNAPSHOT_DIR when that is set.
  static Image picture(UIWindow& window, const std::string& name) {
    window.layoutIfNeeded();
    return keep(renderViewToPNG(window, 2), name);
  }

  std::size_t count(const std::string& event) const {
    std::size_t n = 0;
    for (const auto& name : eventNames()) n += name == event;
    return n;
  }

  std::shared_ptr<AppSettings> settings = std::make_shared<AppSettings>(UserDefaults::inMemory());
  std::unique_ptr<ui::ViewGraph> graph;
  std::vector<Chat> selected;
  int closes = 0;
  std::shared_ptr<UIWindowScene> scene_;
};

}  // namespace tz::testing
