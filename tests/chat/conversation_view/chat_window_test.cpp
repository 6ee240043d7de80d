/*
 * Drives the chat and history screens end to end in a real Qt window, feeding them synthetic
 * mouse, wheel and key events and reading results back from each hosting controller's view graph.
 * Each test hosts a screen as the window's root controller, shows a WindowHost under its own
 * title, finds that surface by title, then alternates sending input with runUntil, which spins the
 * event loop until the graph shows the expected state. Screenshots decoded from disk confirm that
 * text, alerts and answers are actually drawn in the window. Link tests swap the application's URL
 * opener for a command that fails or that records its argument, so both outcomes of a link tap can
 * be checked.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/permissions/system_actions.h"
#include "chat/conversation_view/chat_scene_view.h"
#include "chat/history_view/chat_history_scene_view.h"
#include "chat_screen_fixture.h"
#include "render/window_host.h"
#include "snapshot_support.h"
#include "swiftui/hosting_controller.h"
#include "uikit/alert_controller.h"

namespace tz::testing {
namespace {

// Returns the visible top-level window with this exact title, or null if none matches; each test
// gives its WindowHost a distinct title so this finds that test's surface.
QWindow* hostWindow(const QString& title) {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->title() == title && window->isVisible()) return window;
  }
  return nullptr;
}

// The chat screen and the history screen in a real window over a fake model
// service: typed into and clicked with Qt's own input events.
class ChatWindowTest : public ChatScreenTest {
 protected:
  // Runs the window's event loop until `done` holds, within a real-time bound.
  static bool runUntil(const std::function<bool()>& done) {
    // A false return means 20 seconds of real time passed without `done` holding; callers wrap it
    // in ASSERT or EXPECT to report that.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // A 20 ms timer runs for the whole wait, so the loop does not sit idle between checks.
    QTimer tick;
    tick.start(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // Each pass handles queued events for at most 50 ms, then `done` is checked again before the
      // next pass.
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
  }

  // The held-buttons argument is LeftButton for press and move but NoButton for release, so a run
  // of MouseMove events between a press and a release reads as a drag.
  void mouse(QWindow* surface, QEvent::Type type, Point at) {
    const QPointF local(at.x, at.y);
    QMouseEvent event(type, local, surface->mapToGlobal(local), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &event);
  }
  void click(QWindow* surface, Point at) {
    mouse(surface, QEvent::MouseButtonPress, at);
    mouse(surface, QEvent::MouseButtonRelease, at);
  }
  // A code of 0 with one character of text types that character; named keys such as Return and
  // Escape pass their Qt code instead.
  void key(QWindow* surface, int code, const QString& text) {
    QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier, text);
    QCoreApplication::sendEvent(surface, &event);
  }

  // Wraps the view with the input services environment, makes it the window's root, and returns
  // the controller so tests can inspect its graph() and presented controllers.
  std::shared_ptr<UIHostingController> host(ui::View view) {
    auto controller = std::make_shared<UIHostingController>(
        view.environment<ChatInputServicesKey>(inputServices));
    window->setRootViewController(controller);
    return controller;
  }
};

TEST_F(ChatWindowTest, TypedQuestionIsAnsweredSavedFoundAfterARestartAndDeleted) {
  ScopedAppDrawing drawing;
  server.enqueue(answer("Two plus two is **four**."));
  // Each date taken advances `clock` by one, so timestamps in the chat are distinct and
  // increasing.
  const Chat chat = Chat::make([this] { return Date::fromReferenceDate(clock += 1); });
  auto chatScreen = host(ui::View(ChatSceneView(
      chat, [] {}, screenServices)));
  {
    WindowHost windowHost(window, {"chat window test", {390, 844}});
    windowHost.show();
    QWindow* surface = hostWindow("chat window test");
    ASSERT_NE(surface, nullptr);
    ASSERT_TRUE(runUntil([&] { return ui::findType(chatScreen->graph(), "TextEditor"); }));

    // The editor is clicked first to take focus, then each character of the question is typed as
    // its own key event, and Return sends it.
    click(surface, ui::findType(chatScreen->graph(), "TextEditor")->frame.center());
    for (const char c : std::string("What is 2+2?")) key(surface, 0, QString(QChar(c)));
    key(surface, Qt::Key_Return, "\r");
    ASSERT_TRUE(runUntil([&] { return ui::findText(chatScreen->graph(), "What is 2+2?"); }));
    ASSERT_TRUE(runUntil([&] {
      return ui::findText(chatScreen->graph(), "Two plus two is four.") != nullptr;
    })) << "the answer is shown";
    windowHost.drawPendingFrame();
    const std::filesystem::path shot = root / "answered.png";
    windowHost.saveScreenshot(shot);
    const Image image = Image::decode(FileManager::readData(shot), surface->devicePixelRatio());
    const Rect answer = ui::findText(chatScreen->graph(), "Two plus two is four.")->frame;
    EXPECT_GT(inkPixels(image, answer), 100) << "and drawn in the window";
    // Exactly one request reached the fake server, so typing and sending produced a single model
    // call.
    EXPECT_EQ(server.requests().size(), 1u);
    windowHost.close();
  }
  // The chat screen is released and replaced by a plain controller, and `settle` runs, before the
  // chat's file is checked on disk.
  chatScreen.reset();
  window->setRootViewController(std::make_shared<UIViewController>());
  settle();
  ASSERT_TRUE(std::filesystem::exists(chatFile(chat.id()))) << "saved";

  // A restart: a new store over the same folder lists the chat; swiping its
  // row deletes it.
  history.reset();
  // The new history store reads the same folder, so the chat saved above must show up without
  // being added again.
  history = startHistory();
  settle();
  auto historyScreen = host(ui::View(ChatHistorySceneView(
      history, [](Chat) {}, [] {}, analytics)));
  WindowHost windowHost(window, {"history window test", {390, 844}});
  windowHost.show();
  QWindow* surface = hostWindow("history window test");
  ASSERT_NE(surface, nullptr);
  ASSERT_TRUE(runUntil([&] { return ui::findText(historyScreen->graph(), "What is 2+2?"); }))
      << "found in the history";
  const double y = ui::findText(historyScreen->graph(), "What is 2+2?")->frame.midY();
  // Press at x 350, ten moves 30 points left each down to x 50, then release: a 300-point leftward
  // drag along the row's middle.
  mouse(surface, QEvent::MouseButtonPress, {350, y});
  for (int step = 1; step <= 10; ++step) {
    mouse(surface, QEvent::MouseMove, {350 - 30.0 * step, y});
  }
  mouse(surface, QEvent::MouseButtonRelease, {50, y});
  ASSERT_TRUE(runUntil([&] { return !ui::findText(historyScreen->graph(), "What is 2+2?"); }));
  history->waitForFileWork();
  // This wait's result is not asserted, so a timeout still reaches the EXPECT below with its
  // "deleted" message.
  runUntil([&] { return !std::filesystem::exists(chatFile(chat.id())); });
  EXPECT_FALSE(std::filesystem::exists(chatFile(chat.id()))) << "deleted";
  windowHost.close();
}

// Scrolled up by the wheel, the scroll-to-end button fades in over the list,
// and its tap brings the list back to the end: every frame of the fade and
// the scroll matches the window drawn afresh.
TEST_F(ChatWindowTest, TheScrollToEndButtonFadesInAndOutAsAFreshDrawingWould) {
  ScopedAppDrawing drawing;
  auto chatScreen = host(ui::View(ChatSceneView(
      longChat(20), [] {}, screenServices)));
  WindowHostOptions options{"scroll button window test", {390, 844}};
  // With the redraw check on, any frame that differs from a fresh drawing is reported under
  // kRedrawCheckReports, which each round checks below.
  options.redrawCheck = true;
  WindowHost windowHost(window, options);
  windowHost.show();
  QWindow* surface = hostWindow("scroll button window test");
  ASSERT_NE(surface, nullptr);
  auto button = [&] {
    return ui::findIdentifier(chatScreen->graph(), "chat-scroll-bottom-button");
  };
  // Nothing moving or fading any more, and the last frame drawn.
  auto still = [&] {
    // Still means no area of the graph is animating from now on.
    return chatScreen->graph().animatingAreasSince(MainQueue::shared().now()).empty();
  };
  ASSERT_TRUE(runUntil([&] { return ui::findType(chatScreen->graph(), "TextEditor") && still(); }));
  windowHost.drawPendingFrame();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // Eight wheel notches, each an angle delta of 120 on y, sent at (195, 400), the horizontal
    // middle of the 390-wide window, scroll the list up away from its end.
    for (int notch = 0; notch < 8; ++notch) {
      QWheelEvent event(QPointF(195, 400), surface->mapToGlobal(QPointF(195, 400)), QPoint(),
                        QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(surface, &event);
    }
    ASSERT_TRUE(runUntil([&] { return button() && still(); })) << "the button shows";
    windowHost.drawPendingFrame();
    // The button is tapped only after it has finished fading in and been drawn, so the fade-out
    // and scroll-back frames are checked separately from the fade-in.
    click(surface, button()->frame.center());
    ASSERT_TRUE(runUntil([&] { return !button() && still(); })) << "back at the end";
    windowHost.drawPendingFrame();
    EXPECT_TRUE(noReportsIn(kRedrawCheckReports)) << "a frame differs from a fresh drawing";
    // Reports are cleared after each round, so a difference is charged to the round that drew it.
    clearRecordedMisuse();
  }
  windowHost.close();
}

// A photo opened full screen closes by its close button and by Escape, back
// to the chat.
TEST_F(ChatWindowTest, TheFullScreenPhotoClosesByItsButtonAndByEscape) {
  ScopedAppDrawing drawing;
  Chat chat = longChat(1);
  // The first message carries a 40 by 30 picture at scale 1, which the chat shows as the thumbnail
  // tapped below.
  chat.messages[0].image = ImageAttachment::make(Image(Bitmap::make(40, 30), 1), Files::live());
  auto chatScreen = host(ui::View(ChatSceneView(
      chat, [] {}, screenServices)));
  WindowHost windowHost(window, {"photo window test", {390, 844}});
  windowHost.show();
  QWindow* surface = hostWindow("photo window test");
  ASSERT_NE(surface, nullptr);
  ASSERT_TRUE(
      runUntil([&] { return ui::findIdentifier(chatScreen->graph(), "message-thumbnail"); }));

  // Taps the thumbnail and waits until the presented hosting controller is loaded, shows its close
  // button and has finished presenting; the wait's result is not checked here, and callers assert
  // on the returned controller.
  auto openPhoto = [&]() -> std::shared_ptr<UIHostingController> {
    click(surface, ui::findIdentifier(chatScreen->graph(), "message-thumbnail")->frame.center());
    std::shared_ptr<UIHostingController> shown;
    runUntil([&] {
      shown = std::dynamic_pointer_cast<UIHostingController>(chatScreen->presentedViewController());
      return shown && shown->isViewLoaded() &&
             ui::findIdentifier(shown->graph(), "image-details-close") &&
             !shown->isBeingPresented();
    });
    return shown;
  };
  auto closed = [&] { return chatScreen->presentedViewController() == nullptr; };

  auto shown = openPhoto();
  ASSERT_TRUE(shown) << "the photo opens";
  // A tap on the picture only hides the bar.
  click(surface, {195, 600});
  ASSERT_TRUE(runUntil([&] {
    return ui::findIdentifier(shown->graph(), "image-details-bar")->effects.opacity == 0;
  }));
  EXPECT_FALSE(closed());
  click(surface, {195, 600});
  ASSERT_TRUE(runUntil([&] {
    return ui::findIdentifier(shown->graph(), "image-details-bar")->effects.opacity == 1;
  }));
  click(surface, ui::findIdentifier(shown->graph(), "image-details-close")->frame.center());
  EXPECT_TRUE(runUntil(closed)) << "the close button closes it";

  shown = openPhoto();
  ASSERT_TRUE(shown) << "and it opens again";
  key(surface, Qt::Key_Escape, "");
  EXPECT_TRUE(runUntil(closed)) << "Escape closes it";
  EXPECT_NE(ui::findText(chatScreen->graph(), "Question 0"), nullptr) << "back to the chat";
  windowHost.close();
}

// A link in an answer that the desktop's opener runs for and fails to open
// shows the "Oops..." alert naming it over the chat, which Return or Escape
// closes.
TEST_F(ChatWindowTest, AnAnswersLinkNothingOpensShowsTheOopsAlert) {
  ScopedAppDrawing drawing;
  // An opener that starts and fails, as `xdg-open` does with no browser.
  UIApplication::shared().setURLOpener(std::make_shared<DesktopURLOpener>("false"));
  const std::string link = "https://example.com/page";
  Chat chat = Chat::make([this] { return Date::fromReferenceDate(clock += 1); });
  chat.messages.push_back(userMessage("Where is it?"));
  chat.messages.push_back(modelMessage("It is on [the page](" + link + ") of the site."));
  chat.updateMetaMessage();
  auto chatScreen = host(ui::View(ChatSceneView(
      chat, [] {}, screenServices)));
  WindowHost windowHost(window, {"link window test", {390, 844}});
  windowHost.show();
  QWindow* surface = hostWindow("link window test");
  ASSERT_NE(surface, nullptr);
  auto answer = [&] {
    return ui::findNode(chatScreen->graph(), [](const ui::Node& node) {
      return ui::textOf(node).find("the page") != std::string::npos;
    });
  };
  // Shown, laid out and drawn where it rests.
  ASSERT_TRUE(runUntil([&] {
    return answer() && chatScreen->graph().animatingAreasSince(MainQueue::shared().now()).empty();
  }));
  windowHost.drawPendingFrame();

  const ui::Node& node = *answer();
  const auto& text = ui::contentOf<ui::TextContent>(node);
  // The first "page" in the rendered text is the link's word; its four characters give the
  // selection rect, and adding textOrigin to that rect's middle gives the window point tapped.
  const std::size_t start = text.text.find("page");
  const Rect word = text.textLayout->selectionRects(start, start + 4).front();
  const Point onLink{text.textOrigin.x + word.midX(), text.textOrigin.y + word.midY()};
  const struct {
    const char* name;
    int code;
    const char* text;
  } keys[] = {{"Return", Qt::Key_Return, "\r"}, {"Escape", Qt::Key_Escape, "\x1b"}};
  // The link is tapped once per closing key, so the alert is opened and dismissed twice: first by
  // Return, then by Escape.
  for (const auto& closing : keys) {
    SCOPED_TRACE(closing.name);
    click(surface, onLink);
    std::shared_ptr<UIAlertController> alert;
    ASSERT_TRUE(runUntil([&] {
      alert = std::dynamic_pointer_cast<UIAlertController>(chatScreen->presentedViewController());
      return alert && !alert->isBeingPresented();
    })) << "the alert shows once the opener has failed";
    EXPECT_EQ(alert->alertTitle(), "Oops...");
    // The message is the fixed not-opened text, a newline, then the link exactly as written in the
    // answer.
    EXPECT_EQ(alert->message(), std::string(kLinkNotOpenedMessage) + "\n" + link);

    windowHost.drawPendingFrame();
    const std::filesystem::path shot = root / "link_not_opened.png";
    windowHost.saveScreenshot(shot);
    const Image image = Image::decode(FileManager::readData(shot), surface->devicePixelRatio());
    const Rect panel = alert->view()->subviews().front()->frame();
    // The panel is the alert view's first subview; insetting it 8 points on each side keeps its
    // edges out of the ink count.
    EXPECT_GT(inkPixels(image, panel.insetBy(8, 8)), 200) << "the alert is drawn in the window";

    key(surface, closing.code, closing.text);
    EXPECT_TRUE(runUntil([&] { return chatScreen->presentedViewController() == nullptr; }))
        << "the key closes it";
  }
  windowHost.close();
}

// Every link of an answer either reaches the desktop's opener as a valid
// URL, byte for byte in its one argument, or shows the "Oops..." alert
// saying why it is not opened.
TEST_F(ChatWindowTest, EveryLinkOfAnAnswerIsOpenedOrExplained) {
  ScopedAppDrawing drawing;
  // An opener that writes its argument on a line of a file.
  const std::filesystem::path opened = root / "opened.txt";
  const std::filesystem::path opener = root / "record-opener";
  // The script appends its first argument plus a newline to the file for each run, so each opened
  // link adds exactly one line.
  FileManager::writeAtomically(
      opener, dataFromString("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened.string() + "'\n"));
  // owner_all gives the script execute permission, which the opener needs to run it.
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  UIApplication::shared().setURLOpener(std::make_shared<DesktopURLOpener>(opener.string()));
  const struct {
    const char* word;      // the link's text in the answer
    const char* markdown;  // the paragraph holding it
    const char* reaches;   // what the opener gets; null when the alert shows
    const char* alert;     // the alert's message otherwise
  } cases[] = {
      {"spaces", "[spaces](<https://example.org/a b/c d>)", "https://example.org/a%20b/c%20d",
       nullptr},
      {"quotes", "[quotes](https://example.org/it's\"quoted\")",
       "https://example.org/it's%22quoted%22", nullptr},
      {"example", "https://example.org/ü/日本", "https://example.org/%C3%BC/%E6%97%A5%E6%9C%AC",
       nullptr},
      {"Zürich", "[Zürich](https://de.wikipedia.org/wiki/Zürich)",
       "https://de.wikipedia.org/wiki/Z%C3%BCrich", nullptr},
      {"books", "[books](<https://bücher.example/straße?q=ä ö#ü>)",
       "https://xn--bcher-kva.example/stra%C3%9Fe?q=%C3%A4%20%C3%B6#%C3%BC", nullptr},
      {"mail", "[mail](<mailto:someone@example.org?subject=Hello there>)",
       "mailto:someone@example.org?subject=Hello%20there", nullptr},
      {"script", "[script](javascript:alert(1))", nullptr, "Tezmo doesn't open javascript: links."},
      {"file", "[file](file:///etc/passwd)", nullptr, "Tezmo doesn't open file: links."},
      {"phone", "[phone](tel:+15550100)", nullptr, "Tezmo doesn't open tel: links."},
      {"host", "[host](<https://exa mple.org/>)", nullptr,
       "This link is not a valid address:\nhttps://exa mple.org/"},
      {"relative", "[relative](/page)", nullptr, "This link is not a valid address:\n/page"},
  };
  std::string answer;
  // Cases are joined with blank lines so each markdown snippet becomes its own paragraph; the
  // first gets no separator.
  for (const auto& c : cases) answer += std::string(answer.empty() ? "" : "\n\n") + c.markdown;
  Chat chat = Chat::make([this] { return Date::fromReferenceDate(clock += 1); });
  chat.messages.push_back(userMessage("Links?"));
  chat.messages.push_back(modelMessage(answer));
  chat.updateMetaMessage();
  auto chatScreen = host(ui::View(ChatSceneView(
      chat, [] {}, screenServices)));
  WindowHost windowHost(window, {"link table window test", {390, 844}});
  windowHost.show();
  QWindow* surface = hostWindow("link table window test");
  ASSERT_NE(surface, nullptr);
  auto textWith = [&](const std::string& word) {
    return ui::findNode(chatScreen->graph(), [&](const ui::Node& node) {
      // Only text nodes count, and the node holding the user's "Links?" question is skipped, so a
      // word matches inside the answer.
      return node.contentAs<ui::TextContent>() &&
             ui::textOf(node).find(word) != std::string::npos &&
             ui::textOf(node).find("Links?") == std::string::npos;
    });
  };
  // "relative" is the last case, so waiting for it means the whole answer is laid out, and the
  // graph must also be still before drawing.
  ASSERT_TRUE(runUntil([&] {
    return textWith("relative") &&
           chatScreen->graph().animatingAreasSince(MainQueue::shared().now()).empty();
  }));
  windowHost.drawPendingFrame();

  std::size_t openedCount = 0;
  auto openedLines = [&] {
    std::vector<std::string> lines;
    if (!std::filesystem::exists(opened)) return lines;
    const std::string text = stringFromData(FileManager::readData(opened));
    // Splits on newlines and keeps only complete lines; a missing file gives an empty list, which
    // is the state before any link opens.
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
      lines.push_back(text.substr(start, end - start));
    }
    return lines;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markdown);
    const ui::Node* node = textWith(c.word);
    ASSERT_NE(node, nullptr);
    const auto& text = ui::contentOf<ui::TextContent>(*node);
    const std::size_t start = text.text.find(c.word);
    // The first two characters of the word are enough to land the tap inside the link.
    const Rect word = text.textLayout->selectionRects(start, start + 2).front();
    click(surface, {text.textOrigin.x + word.midX(), text.textOrigin.y + word.midY()});
    if (c.reaches) {
      // openedCount is the number of lines expected so far, so an opened link must add exactly one
      // line and that line must equal the expected URL.
      ASSERT_TRUE(runUntil([&] { return openedLines().size() == openedCount + 1; }))
          << "the opener ran";
      EXPECT_EQ(openedLines().back(), c.reaches);
      ++openedCount;
      EXPECT_EQ(chatScreen->presentedViewController(), nullptr) << "and nothing else shows";
      continue;
    }
    std::shared_ptr<UIAlertController> alert;
    ASSERT_TRUE(runUntil([&] {
      alert = std::dynamic_pointer_cast<UIAlertController>(chatScreen->presentedViewController());
      return alert && !alert->isBeingPresented();
    })) << "the alert shows";
    EXPECT_EQ(alert->alertTitle(), "Oops...");
    EXPECT_EQ(alert->message(), c.alert);
    windowHost.drawPendingFrame();
    const std::filesystem::path shot = root / "link_refused.png";
    windowHost.saveScreenshot(shot);
    const Image image = Image::decode(FileManager::readData(shot), surface->devicePixelRatio());
    const Rect panel = alert->view()->subviews().front()->frame();
    EXPECT_GT(inkPixels(image, panel.insetBy(8, 8)), 200) << "drawn in the window";
    // Return dismisses the refusal alert before the next case, and the line count must stay
    // unchanged, since a refused link never runs the opener.
    key(surface, Qt::Key_Return, "\r");
    ASSERT_TRUE(runUntil([&] { return chatScreen->presentedViewController() == nullptr; }));
    EXPECT_EQ(openedLines().size(), openedCount) << "nothing reached the opener";
  }
  windowHost.close();
}

}  // namespace
}  // namespace tz::testing
