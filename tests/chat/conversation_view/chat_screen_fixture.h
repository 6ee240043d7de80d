/*
 * A gtest fixture, built on ChatViewModelTest, that gives each chat screen test a foreground
 * scene, a key window over a root controller, fixed text measures, and the screen and input
 * services over the base fixture's history and analytics. A test calls showChat to build a view
 * graph over a ChatView. It then drives that graph with tapLast, typeAndSend and scrollToTop, and
 * reads it back through typedText, distanceFromEnd and atEnd. The graph member is shared by every
 * helper, so each helper needs a graph that showChat or the test itself has already built.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chat/conversation_view/chat_scene_view.h"
#include "chat/conversation_view/chat_screen_services.h"
#include "chat/conversation_view/chat_view.h"
#include "chat/input/chat_input_services.h"
#include "graphics/text_measurer.h"
#include "media/speech_authorization.h"
#include "misuse_channel.h"
#include "swiftui/inspection.h"
#include "swiftui/view_graph.h"
#include "system/permission_center.h"
#include "uikit/application.h"
#include "uikit/view_controller.h"
#include "uikit/window.h"
#include "uikit/window_scene.h"
#include "view_model_fixture.h"

namespace tz::testing {

// A chat view model test with a foreground scene, a key window over a root
// controller, fixed text measures and the screen's services over the test's
// history and analytics.
class ChatScreenTest : public ChatViewModelTest {
 protected:
  void SetUp() override {
    ChatViewModelTest::SetUp();
    setTextMeasurer(std::make_shared<FixedTextMeasurer>());
    // The shared application is reset before the new scene connects, so a scene left by an earlier
    // test is not still attached.
    UIApplication::shared().reset();
    scene = std::make_shared<UIWindowScene>();
    scene->setActivationState(UISceneActivationState::foregroundActive);
    UIApplication::shared().connect(scene);
    window = std::make_shared<UIWindow>();
    window->setWindowScene(scene);
    window->setRootViewController(rootController);
    window->makeKeyAndVisible();
    auto made = std::make_shared<ChatScreenServices>();
    made->analytics = analytics;
    made->history = history;
    made->viewModel = services();
    made->openChats = std::make_shared<OpenChats>();
    screenServices = made;

    auto input = std::make_shared<ChatInputServices>();
    input->analytics = analytics;
    // Permission state is kept in a file under the test's root, and the prompter is built with
    // false, so a permission request gets its answer from the prompter and not from the system.
    input->permissions = std::make_shared<PermissionCenter>(
        root / "permissions.json", std::make_shared<FixedPermissionPrompter>(false));
    input->speechAuthorization = std::make_shared<SpeechAuthorizationCenter>(input->permissions);
    inputServices = input;
  }
  void TearDown() override {
    // Redraw reports are checked before the misuse record is cleared, so a stale picture from any
    // window in the test fails it.
    EXPECT_TRUE(noReportsIn(kRedrawCheckReports)) << "a window showed a stale picture";
    clearRecordedMisuse();
    // The graph is dropped before the queue drains, so work it queued on teardown runs now. If the
    // queue is on the virtual clock, advancing it lets delayed work run before the base fixture
    // tears down.
    graph.reset();
    MainQueue::shared().runUntilIdle();
    if (MainQueue::shared().clockKind() == MainQueue::ClockKind::virtualClock) {
      MainQueue::shared().advance(5);
    }
    ChatViewModelTest::TearDown();
    // The window and scene outlive the base teardown, and the application is reset only after
    // them.
    window.reset();
    scene.reset();
    UIApplication::shared().reset();
    setTextMeasurer(nullptr);
  }

  // Shows the conversation of `model` alone, as the home chat does.
  ui::ViewGraph& showChat(std::shared_ptr<ChatViewModel> model) {
    // Any earlier graph is replaced. The input services reach the view through the environment,
    // not through the ChatView.
    graph = std::make_unique<ui::ViewGraph>(
        ui::View(ChatView(model, screenServices)).environment<ChatInputServicesKey>(inputServices));
    graph->update();
    // Draining the queue lets work posted during the first update land before the test looks at
    // the graph.
    MainQueue::shared().runUntilIdle();
    return *graph;
  }
  ChatView chatView(std::shared_ptr<ChatViewModel> model) const {
    return ChatView(std::move(model), screenServices);
  }

  // Taps the last node with this accessibility identifier.
  void tapLast(const std::string& identifier) {
    const auto found = ui::findAllNodes(
        *graph, [&](const ui::Node& node) { return node.accessibilityIdentifier == identifier; });
    ASSERT_FALSE(found.empty()) << identifier;
    // When several nodes share the identifier, the last one found is tapped.
    ui::TouchDriver(*graph).tap(*found.back());
  }
  // Types into the input bar with the keyboard and presses Enter.
  void typeAndSend(const std::string& text) {
    const ui::Node* editor = ui::findType(*graph, "TextEditor");
    ASSERT_NE(editor, nullptr);
    // The editor is tapped first to take focus. The queue drains between the text and Enter, so
    // sending sees the typed text.
    ui::TouchDriver(*graph).tap(*editor);
    graph->keyPressed(KeyEvent{KeyCode::character, text, KeyModifiers{}});
    MainQueue::shared().runUntilIdle();
    graph->keyPressed(KeyEvent{KeyCode::enter, "", KeyModifiers{}});
    MainQueue::shared().runUntilIdle();
  }
  std::string typedText() const {
    const ui::Node* editor = ui::findType(*graph, "TextEditor");
    // Returns a marker string instead of failing when no editor is shown.
    return editor ? ui::textOf(*editor) : "<no editor>";
  }

  // A saved chat of `exchanges` questions and answers, each answer three
  // lines long in the 390-point screen.
  Chat longChat(int exchanges) {
    // Each date the chat asks for moves the fixture clock on by one, so message dates rise
    // strictly.
    Chat chat = Chat::make([this] { return Date::fromReferenceDate(clock += 1); });
    for (int i = 0; i < exchanges; ++i) {
      chat.messages.push_back(userMessage("Question " + std::to_string(i)));
      chat.messages.push_back(modelMessage("Answer " + std::to_string(i) + " " +
                                           std::string(120, 'a') + " " + std::string(60, 'b')));
    }
    chat.updateMetaMessage();
    return chat;
  }

  // How far the end anchor lies below the bottom of the visible list.
  double distanceFromEnd() const {
    const ui::Node* anchor = ui::findIdentifier(*graph, ChatView::kScrollBottomId);
    const ui::Node* scroll = ui::findType(*graph, "ScrollView");
    // A missing anchor or scroll view gives 1e9, so atEnd is false rather than a crash. For
    // example, an anchor bottom at 900 and a scroll bottom at 844 give 56.
    if (!anchor || !scroll) return 1e9;
    return anchor->frame.maxY() - scroll->frame.maxY();
  }
  // Within one point either way counts as the end, which absorbs rounding in layout.
  bool atEnd() const { return std::abs(distanceFromEnd()) < 1; }

  void scrollToTop() {
    const ui::Node* scroll = ui::findType(*graph, "ScrollView");
    // One huge negative step is enough to reach the top, because the scroll stops moving at the
    // top edge.
    graph->scrollWheel(scroll->frame.center(), 0, -100000);
    MainQueue::shared().runUntilIdle();
  }

  std::shared_ptr<UIWindowScene> scene;
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UIViewController> rootController = std::make_shared<UIViewController>();
  std::shared_ptr<const ChatScreenServices> screenServices;
  std::shared_ptr<const ChatInputServices> inputServices;
  std::unique_ptr<ui::ViewGraph> graph;
};

}  // namespace tz::testing
