/*
 * Drives ChatView and ChatSceneView through the shared ChatScreenTest fixture, which shows a chat
 * on a view graph run by the virtual main queue and answers requests from a fake server. The cases
 * check where the list rests: at the end when it opens, after the delayed scroll that follows a
 * send or an error, after a push and pop, and after huge answers laid out on a worker. Other cases
 * cover the message actions (copy, share, regenerate, open image), a photo the disk refuses, a
 * scan chat that fails, and saving when the screen is left. Logged events are counted by name, and
 * time moves only when the queue is advanced.
 */
#include "chat/conversation_view/chat_view.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/files/save_failures.h"
#include "app/kit/cross_dissolve_transition.h"
#include "app/kit/symbol_toast_view.h"
#include "chat/conversation_view/chat_scene_view.h"
#include "chat_screen_fixture.h"
#include "dispatch/worker_pool.h"
#include "graphics/bitmap.h"
#include "render/view_snapshot.h"
#include "snapshot_support.h"
#include "swiftui/hosting_controller.h"
#include "system/activity_view_controller.h"
#include "uikit/alert_controller.h"
#include "uikit/navigation_controller.h"
#include "uikit/pasteboard.h"
#include "utils/uikit/base_hosting_controller.h"

namespace tz::testing {
namespace {

// Helpers shared by these cases on top of the chat screen fixture.
class ChatViewTest : public ChatScreenTest {
 protected:
  // Drains until the generation ends, then lets the delayed orders run.
  void finish(const ChatViewModel& model) {
    ASSERT_TRUE(finishGeneration(model));
    // This runs what is ready without moving the clock, so the 0.05 s scroll after a change still
    // waits. The sending case relies on that: it is not at the end until it advances.
    MainQueue::shared().runUntilIdle();
  }
  std::size_t count(const std::string& event) const {
    // Counts how many times an event with this name appears in the fixture's log.
    std::size_t n = 0;
    for (const auto& name : eventNames()) n += name == event;
    return n;
  }
};

// An answer of `paragraphs` paragraphs of words, tall enough to be laid out
// in lazy sections.
std::string longAnswerText(int paragraphs) {
  // Paragraphs are separated by a blank line, and each holds "Paragraph N." and 50 words cycling
  // through word0 to word6. The cycle starts at (p + w) % 7, so paragraph 1 starts at word0 and
  // paragraph 2 at word1.
  std::string text;
  for (int p = 0; p < paragraphs; ++p) {
    if (p > 0) text += "\n\n";
    text += "Paragraph " + std::to_string(p + 1) + ".";
    for (int w = 0; w < 50; ++w) text += " word" + std::to_string((p + w) % 7);
  }
  return text;
}

TEST_F(ChatViewTest, OpensAtTheEndOfALongChat) {
  auto model = makeViewModel(longChat(20));
  showChat(model);
  EXPECT_TRUE(atEnd()) << distanceFromEnd();
  // Opening at the end means no distance over 100 points, so no button.
  EXPECT_EQ(ui::findIdentifier(*graph, "chat-scroll-bottom-button"), nullptr);
}

// Going to another screen and back, as to the history and back, slides the
// chat out and in: it is laid out narrower for a while, and comes back where
// it was left, at its end or scrolled up, also in a long answer.
TEST_F(ChatViewTest, ComingBackFromAPushedScreenKeepsThePlace) {
  struct Case {
    const char* name;
    bool longAnswer;
    // How many points the wheel moves the list up from the end before the round trips.
    double scrolledUp;  // points from the end
  };
  const std::vector<Case> cases = {
      {"at the end", false, 0},
      {"scrolled up", false, 300},
      {"at the end of a long answer", true, 0},
      {"scrolled up in a long answer", true, 700},
      {"far up in a long answer", true, 4000},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Chat chat = longChat(20);
    if (test.longAnswer) {
      chat.messages.push_back(userMessage("And the long story?"));
      chat.messages.push_back(modelMessage(longAnswerText(60)));
      chat.updateMetaMessage();
    }
    auto model = makeViewModel(chat);
    auto screen = std::make_shared<UIHostingController>(
        ui::View(ChatView(model, screenServices)).environment<ChatInputServicesKey>(inputServices));
    auto navigation = std::make_shared<UINavigationController>(screen);
    window->setRootViewController(navigation);
    auto distanceFromTheEnd = [&] {
      // The result is 0 at the end. A large value stands in when the lazy list has not built the
      // end anchor because it is far below.
      const ui::Node* anchor = ui::findIdentifier(screen->graph(), ChatView::kScrollBottomId);
      const ui::Node* scroll = ui::findType(screen->graph(), "ScrollView");
      if (!anchor || !scroll) return 1e9;  // the end is too far to be built
      return anchor->frame.maxY() - scroll->frame.maxY();
    };
    auto runTransition = [&] {
      // Ten layouts with 0.1 s between them, one virtual second in all, so a push or pop animation
      // plays through.
      for (int frame = 0; frame < 10; ++frame) {
        window->layoutIfNeeded();
        MainQueue::shared().advance(0.1);
      }
    };
    runTransition();
    ASSERT_NEAR(distanceFromTheEnd(), 0, 1);
    if (test.scrolledUp > 0) {
      const ui::Node* scroll = ui::findType(screen->graph(), "ScrollView");
      // A negative vertical delta moves the content up, away from the end.
      screen->graph().scrollWheel(scroll->frame.center(), 0, -test.scrolledUp);
      runTransition();
    }
    const ui::Node* scroll = ui::findType(screen->graph(), "ScrollView");
    // The first text node whose middle lies below the list's middle becomes the reference. Its
    // text and top are compared after each return.
    const ui::Node* shownBefore = ui::findNode(screen->graph(), [&](const ui::Node& node) {
      return !ui::textOf(node).empty() && node.frame.midY() > scroll->frame.midY();
    });
    ASSERT_NE(shownBefore, nullptr);
    const std::string shownText = ui::textOf(*shownBefore);
    const double shownY = shownBefore->frame.minY();
    // A second round checks that a place already restored once survives another push and pop.
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      navigation->pushViewController(std::make_shared<UIViewController>(), true);
      runTransition();
      navigation->popViewController(true);
      runTransition();
      const ui::Node* list = ui::findType(screen->graph(), "ScrollView");
      ASSERT_NE(list, nullptr);
      if (test.scrolledUp == 0) {
        EXPECT_NEAR(distanceFromTheEnd(), 0, 1);
        continue;
      }
      const ui::Node* shown = ui::findNode(screen->graph(), [&](const ui::Node& node) {
        return ui::textOf(node) == shownText && std::abs(node.frame.minY() - shownY) < 1;
      });
      // Found by text alone, only to report in the failure message where the line went.
      const ui::Node* moved = ui::findText(screen->graph(), shownText);

      EXPECT_NE(shown, nullptr) << "the same text at the same place: " << shownText << " was at "
                                << shownY << " now " << (moved ? moved->frame.minY() : -1e9)
                                << " end " << distanceFromTheEnd();
    }
  }
}

TEST_F(ChatViewTest, SendingLogsTwoEventsAndScrollsToTheEndAfterItsDelay) {
  auto model = makeViewModel(longChat(20));
  showChat(model);
  scrollToTop();
  ASSERT_FALSE(atEnd());
  // The server handler blocks on the gate until it is opened, so the answer cannot arrive while
  // the first scroll is being checked.
  auto gate = std::make_shared<Gate>();
  server.setHandler([gate](const RecordedRequest&) {
    gate->wait();
    return answer("The answer");
  });

  typeAndSend("Hello there");
  EXPECT_EQ(count(ChatView::kMessageSentEvent), 2u);
  EXPECT_EQ(typedText(), "") << "the bar cleared itself";
  EXPECT_FALSE(atEnd()) << "the scroll waits 0.05 seconds";
  MainQueue::shared().advance(0.05);
  EXPECT_TRUE(atEnd()) << distanceFromEnd();
  EXPECT_NE(ui::findText(*graph, "Hello there"), nullptr);

  // Scrolled up again before the answer is released, so reaching the end afterwards can only come
  // from the answer's own scroll.
  scrollToTop();
  gate->open();
  finish(*model);
  EXPECT_FALSE(atEnd());
  MainQueue::shared().advance(0.05);
  EXPECT_TRUE(atEnd()) << "the answer scrolls again";
  EXPECT_NE(ui::findText(*graph, "The answer"), nullptr);
  settle();
  EXPECT_TRUE(std::filesystem::exists(chatFile(model->chat().id()))) << "saved with the answer";
}

// However tall the answer and whatever was shown before it, the list comes
// to rest with the end anchor at the bottom of the list, and the
// scroll-to-end button brings it back there from the top.
TEST_F(ChatViewTest, ALongAnswerEndsAtItsEnd) {
  struct Case {
    const char* name;
    std::vector<std::string> answersBefore;  // the saved answers
    int arriving;                            // long answers asked for in turn
    bool fromTheTopByTheButton;
  };
  const std::string longAnswer = longAnswerText(60);
  const std::vector<Case> cases = {
      {"after short answers", std::vector<std::string>(8, "A short answer."), 1, false},
      {"after a saved long answer", {longAnswer, longAnswer}, 1, false},
      {"two arriving in turn", std::vector<std::string>(8, "A short answer."), 2, false},
      {"the button after a long answer", {longAnswer}, 1, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The chat's dates come from the fixture clock, which grows by one at each call, so each date
    // is later than the one before.
    Chat chat = Chat::make([this] { return Date::fromReferenceDate(clock += 1); });
    for (const std::string& before : test.answersBefore) {
      chat.messages.push_back(userMessage("Tell me more"));
      chat.messages.push_back(modelMessage(before));
    }
    chat.updateMetaMessage();
    auto model = makeViewModel(chat);
    showChat(model);
    ASSERT_TRUE(atEnd()) << "opens at its end: " << distanceFromEnd();

    for (int arrived = 1; arrived <= test.arriving; ++arrived) {
      server.enqueue(answer(longAnswer));
      typeAndSend("And the long story?");
      finish(*model);
      // A full second lets the delayed, animated scroll to the end finish.
      MainQueue::shared().advance(1);
      EXPECT_TRUE(atEnd()) << "answer " << arrived << " ends at its end: " << distanceFromEnd();
      EXPECT_EQ(ui::findIdentifier(*graph, "chat-scroll-bottom-button"), nullptr);
    }
    if (test.fromTheTopByTheButton) {
      scrollToTop();
      MainQueue::shared().advance(1);
      tapLast("chat-scroll-bottom-button");
      MainQueue::shared().advance(1);
      EXPECT_TRUE(atEnd()) << "the button reaches the end: " << distanceFromEnd();
    }
    // Dropping the graph and advancing 5 s lets the old screen's queued work run out before the
    // next case builds its own.
    graph.reset();
    MainQueue::shared().advance(5);
  }
}

// An answer of a megabyte with no break in it (a pasted blob, or what a
// hostile server sends): the chat opens at once with the answer's
// beginning, then shows all of it, at its end, once a worker has laid it out.
TEST_F(ChatViewTest, AHugeAnswerShowsItsBeginningAtOnceThenAllOfItAtItsEnd) {
  std::string blob(1'000'000, 'A');
  // Each character is taken from the 22-character string at index (i * 7) % 22, so the answer has
  // no space or newline anywhere.
  for (std::size_t i = 0; i < blob.size(); ++i) blob[i] = "ABCDEFGHIJ+/0123456789"[(i * 7) % 22];
  Chat chat = longChat(3);
  chat.messages.push_back(userMessage("Paste it back"));
  chat.messages.push_back(modelMessage(blob));
  chat.updateMetaMessage();
  auto model = makeViewModel(chat);
  // Work the worker posts to the main queue wakes the test.
  std::mutex mutex;
  std::condition_variable posted;
  bool woken = false;
  // Work that a worker posts to the main queue signals this condition variable, so the loop below
  // sleeps until there is something to run instead of polling.
  MainQueue::shared().setWakeUpHandler([&] {
    std::lock_guard lock(mutex);
    woken = true;
    posted.notify_all();
  });
  showChat(model);
  // Its Markdown is prepared on a worker first.
  WorkerPool::shared().waitUntilIdle();
  MainQueue::shared().runUntilIdle();
  const auto answerLayout = [&]() -> std::shared_ptr<const TextLayout> {
    // The only text node with more than 500,000 characters is the blob's.
    const ui::Node* node = ui::findNode(*graph, [](const ui::Node& n) {
      const auto* text = n.content ? n.content->as<ui::TextContent>() : nullptr;
      return text && text->textLayout && text->attributedText &&
             text->attributedText->length() > 500'000;
    });
    return node ? ui::contentOf<ui::TextContent>(*node).textLayout : nullptr;
  };
  ASSERT_NE(answerLayout(), nullptr);
  EXPECT_TRUE(answerLayout()->isPartial()) << "the beginning first";
  EXPECT_TRUE(atEnd()) << distanceFromEnd();
  // Up to 100 rounds. Each waits at most 5 s for a post and clears the flag, then runs the queue.
  // The lock is dropped first because the wake-up handler takes the same mutex.
  for (int round = 0; round < 100 && answerLayout()->isPartial(); ++round) {
    std::unique_lock lock(mutex);
    posted.wait_for(lock, std::chrono::seconds(5), [&] { return woken; });
    woken = false;
    lock.unlock();
    MainQueue::shared().runUntilIdle();
    MainQueue::shared().advance(0.1);
  }
  // Removed before the mutex and condition variable go out of scope, since the handler holds
  // references to them.
  MainQueue::shared().setWakeUpHandler(nullptr);
  ASSERT_FALSE(answerLayout()->isPartial()) << "all of it in the end";
  // The last laid-out line ends at the blob's length, so every character was placed.
  EXPECT_EQ(answerLayout()->lines().back().end, blob.size());
  MainQueue::shared().advance(1);
  EXPECT_TRUE(atEnd()) << "still at its end: " << distanceFromEnd();
}

TEST_F(ChatViewTest, AnErrorScrollsToItsBubbleButTheTypingBubbleAloneDoesNot) {
  auto model = makeViewModel(longChat(20));
  showChat(model);
  scrollToTop();
  // A stalled response keeps the request open, so the state stays pending.
  server.enqueue(FakeResponse::stalled());
  model->generate(userMessage("Again?"));
  MainQueue::shared().runUntilIdle();
  MainQueue::shared().advance(1);
  ASSERT_TRUE(model->state.value().isPending());
  EXPECT_FALSE(atEnd()) << "pending alone does not scroll";

  model->state.set(ChatViewModelState::error("Broken"));
  MainQueue::shared().runUntilIdle();
  MainQueue::shared().advance(0.05);
  EXPECT_TRUE(atEnd()) << distanceFromEnd();
  EXPECT_NE(ui::findText(*graph, "Broken"), nullptr);
  // Ends the stalled generation so it does not outlive the case.
  model->stop();
}

TEST_F(ChatViewTest, StoppingWhilePendingKeepsTheMessageShownButUnsaved) {
  auto model = makeViewModel(longChat(1));
  showChat(model);
  server.enqueue(FakeResponse::stalled());
  typeAndSend("Never answered");
  // Waits up to 10 s for the request to reach the fake server before stopping, so the stop acts on
  // a request in flight.
  ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(10)));
  MainQueue::shared().runUntilIdle();
  ASSERT_TRUE(model->state.value().isPending());

  tapLast("input-stop");
  EXPECT_TRUE(model->state.value().isNormal());
  EXPECT_EQ(count(ChatView::kResponseStoppedEvent), 1u);
  EXPECT_NE(ui::findText(*graph, "Never answered"), nullptr);
  // longChat(1) holds one question and one answer. The stopped question is shown but is not in the
  // chat.
  EXPECT_EQ(model->chat().messages.size(), 2u) << "only the saved exchange";
  finish(*model);
}

TEST_F(ChatViewTest, CopyPutsTheTextOnThePasteboardAndShowsTheToastInTheKeyWindow) {
  auto model = makeViewModel(longChat(1));
  showChat(model);
  const Message answer = model->messages.value().back();
  // Cleared first, so the check reads only what this tap wrote.
  UIPasteboard::general().clear();

  tapLast("message-copy");
  EXPECT_EQ(UIPasteboard::general().string(), answer.text);
  EXPECT_EQ(count(ChatView::kMessageCopiedEvent), 1u);
  EXPECT_TRUE(SymbolToastView::copied()->displayed());
  EXPECT_EQ(SymbolToastView::copied()->superview(), window);
  // 5 s is past the toast's 3 seconds on screen.
  MainQueue::shared().advance(5);
  EXPECT_FALSE(SymbolToastView::copied()->displayed()) << "gone after 3 seconds";

  // Without a key window: copied and logged, no toast.
  UIApplication::shared().reset();
  chatView(model).handleCopy(model->messages.value().front());
  EXPECT_EQ(UIPasteboard::general().string(), model->messages.value().front().text);
  EXPECT_EQ(count(ChatView::kMessageCopiedEvent), 2u);
  EXPECT_FALSE(SymbolToastView::copied()->displayed());
}

TEST_F(ChatViewTest, ShareLogsItsDestinationOnlyWhenCompleted) {
  auto model = makeViewModel(longChat(1));
  showChat(model);
  const Message answer = model->messages.value().back();
  // Runs the queue and advances a second so the presentation finishes, then returns the presented
  // sheet, or null if it is not an activity view.
  auto sheet = [&] {
    MainQueue::shared().runUntilIdle();
    MainQueue::shared().advance(1);
    return std::dynamic_pointer_cast<UIActivityViewController>(
        rootController->presentedViewController());
  };

  tapLast("message-share");
  auto shown = sheet();
  ASSERT_TRUE(shown);
  ASSERT_EQ(shown->activityItems().size(), 1u);
  EXPECT_EQ(std::get<std::string>(shown->activityItems()[0]), answer.text);
  shown->cancel();
  MainQueue::shared().advance(1);
  EXPECT_EQ(count(ChatView::kMessageSharedEvent), 0u) << "cancelled";

  tapLast("message-share");
  shown = sheet();
  ASSERT_TRUE(shown);
  // Performing copyToPasteboard completes the share, and its event carries that activity type as
  // the destination.
  ASSERT_TRUE(shown->perform(UIActivityType::copyToPasteboard));
  MainQueue::shared().advance(1);
  ASSERT_EQ(count(ChatView::kMessageSharedEvent), 1u);
  for (const auto& event : events()) {
    if (event.name == ChatView::kMessageSharedEvent) {
      EXPECT_EQ(event.params.at(ChatView::kDestinationParameter), UIActivityType::copyToPasteboard);
    }
  }
}

TEST_F(ChatViewTest, RegenerateLogsAndAsksAgainForTheLastQuestion) {
  auto model = makeViewModel(longChat(2));
  showChat(model);
  // Only the last answer, after a question, offers it.
  const auto offered = ui::findAllNodes(*graph, [](const ui::Node& node) {
    return node.accessibilityIdentifier == "message-regenerate";
  });
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_GT(offered.front()->frame.minY(), ui::findText(*graph, "Question 1")->frame.maxY());
  server.enqueue(answer("A better answer"));
  tapLast("message-regenerate");
  finish(*model);
  EXPECT_EQ(count(ChatView::kMessageRegeneratedEvent), 1u);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(model->messages.value().back().text, "A better answer");
  EXPECT_EQ(ui::findText(*graph, "Answer 1 " + std::string(120, 'a') + " " + std::string(60, 'b')),
            nullptr);
}

// The screen's own input services reach its bar. A photo the disk refuses,
// picked from the library after another save already failed, shows each
// time an alert over the chat that names the reason, and nothing is attached.
TEST_F(ChatViewTest, APhotoTheDiskRefusesIsReportedEachTimeItIsPicked) {
  ScopedAppDrawing drawing;
  auto failures = SaveFailures::make();
  // Read by the wrapped write: 0 lets writes through, and any other value makes every write throw
  // with that error code. Each loop round changes it to change the reason.
  auto refusing = std::make_shared<std::atomic<int>>(ENOSPC);
  Files disk = Files::live();
  // The live writer is captured by value as write, so the wrapper can still call it once refusing
  // is 0.
  disk.writeData = [write = disk.writeData, refusing](const Data& data,
                                                      const URLRepresantable& target) {
    if (const int code = *refusing) {
      throw Error::described(FileManager::kErrorDomain, code, "Couldn\u2019t write the file.");
    }
    write(data, target);
  };
  // Writes through the guard are recorded by SaveFailures. The first one throws here, so an
  // earlier failure is already owed when the photo is picked.
  const Files files = failures->guarded(disk);
  EXPECT_THROW(files.writeData(dataFromString("[]"), FilePath::chatMetas()), Error);
  settle();
  ASSERT_TRUE(failures->report().value()) << "the earlier failure is owed";

  // A copy of the fixture's input services with the guarded files, and a photo library that hands
  // back a 40 x 30 image at once.
  auto input = std::make_shared<ChatInputServices>(*inputServices);
  input->files = files;
  input->presentPhotoLibrary = [](ChatInputServices::ImageLoading,
                                  std::function<void(const Image&)> completion) {
    completion(Image(Bitmap::make(40, 30), 1));
  };
  auto screen = std::make_shared<ChatScreenServices>(*screenServices);
  screen->input = input;
  // The environment still carries the fixture's input services, while ChatView gets the screen's
  // own. The alert shows that the bar used the screen's own services.
  auto controller =
      std::make_shared<UIHostingController>(ui::View(ChatView(makeViewModel(longChat(1)), screen))
                                                .environment<ChatInputServicesKey>(inputServices));
  window->setRootViewController(controller);
  settle();
  // Lays the window out, renders it at scale 2 and keeps the PNG under that name.
  auto picture = [&](const std::string& name) {
    window->layoutIfNeeded();
    return keep(renderViewToPNG(*window, 2), name);
  };
  const Image before = picture("chat_photo_refused_before.png");

  for (int code : {ENOSPC, EROFS}) {
    SCOPED_TRACE(code);
    *refusing = code;
    const ui::Node* attach = ui::findIdentifier(controller->graph(), "input-attach");
    ASSERT_NE(attach, nullptr);
    ui::TouchDriver(controller->graph()).tap(*attach);
    auto sheet =
        std::dynamic_pointer_cast<UIAlertController>(controller->presentedViewController());
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->tapAction("Photo Library"));
    MainQueue::shared().advance(1);
    settle();
    auto alert =
        std::dynamic_pointer_cast<UIAlertController>(controller->presentedViewController());
    ASSERT_TRUE(alert) << "the refused photo is reported";
    EXPECT_EQ(alert->alertTitle(), "Oops...");
    EXPECT_EQ(alert->message(),
              std::string("The photo could not be attached: ") +
                  (code == ENOSPC ? "No space left on the disk" : "The disk is read-only") +
                  ".\nIt was not kept: pick it again once the disk can take it.");
    const Image shown = picture("chat_photo_refused.png");
    // More than 1500 changed points in the rect at (60, 360), 270 x 120, count as the alert drawn
    // over the chat.
    EXPECT_GT(pointsChanged(before, shown, Rect(60, 360, 270, 120)), 1500)
        << "the alert is drawn over the chat";
    ASSERT_TRUE(alert->tapAction("OK"));
    MainQueue::shared().advance(1);
    settle();
    EXPECT_FALSE(ui::findIdentifier(controller->graph(), "input-preview")) << "nothing attached";
  }
  // Neither refused pick left an attachment on disk.
  EXPECT_FALSE(std::filesystem::exists(root / "documents" / "attachment"));
}

TEST_F(ChatViewTest, OpeningAnImageFadesItInOverTheTopController) {
  Chat chat = longChat(1);
  // The first message gets an image, so its row shows a thumbnail to tap.
  chat.messages[0].image = ImageAttachment::make(Image(Bitmap::make(40, 30), 1), Files::live());
  auto model = makeViewModel(chat);
  showChat(model);
  tapLast("message-thumbnail");
  EXPECT_EQ(count(ChatView::kImageOpenedEvent), 1u);
  auto shown =
      std::dynamic_pointer_cast<BaseHostingController>(rootController->presentedViewController());
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->modalPresentationStyle, UIModalPresentationStyle::overFullScreen);
  auto fade = std::dynamic_pointer_cast<CrossDissolveTransitioningDelegate>(
      shown->strongTransitioningDelegate());
  ASSERT_TRUE(fade);
  EXPECT_DOUBLE_EQ(fade->duration, 0.25);

  // Without a top controller the event is logged and nothing is shown.
  UIApplication::shared().reset();
  chatView(model).handleOpen(ImageAttachment::withId(UUID::random().uuidString(), {40, 30}));
  EXPECT_EQ(count(ChatView::kImageOpenedEvent), 2u);
  EXPECT_EQ(reports.errors().size(), 1u);
}

TEST_F(ChatViewTest, AScanChatIsAnsweredWhenShownAndItsFailureLeavesNoTrace) {
  Chat chat = Chat::make([this] { return Date::fromReferenceDate(clock += 1); });
  // A scan chat holding only its question, saved before it is shown, so showing it alone triggers
  // a request.
  chat.meta.source = Chat::Source::scan(ScanMode::plantDetector);
  chat.messages.push_back(userMessage("What plant is it?"));
  chat.updateMetaMessage();
  history->save(chat);
  settle();
  ASSERT_TRUE(std::filesystem::exists(chatFile(chat.id())));

  server.enqueue(FakeResponse::stalled());
  auto model = makeViewModel(chat);
  showChat(model);
  ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(10)));
  MainQueue::shared().runUntilIdle();
  EXPECT_TRUE(model->state.value().isPending()) << "typing bubble without any input";

  // The retry gets a 500 error, which leaves the model in its error state.
  server.enqueue(FakeResponse::json(500, R"({"error":{"code":500,"message":"down"}})"));
  model->retry();
  finish(*model);
  ASSERT_TRUE(model->state.value().isError());

  // Leaving in the error state removes the file saved earlier and leaves the history with no
  // metas.
  graph->setAppeared(false);  // leaves the screen
  settle();
  EXPECT_FALSE(std::filesystem::exists(chatFile(chat.id())));
  EXPECT_TRUE(history->metas().value().empty());
}

TEST_F(ChatViewTest, TheScrollToEndButtonShowsFarFromTheEndAndScrollsBack) {
  auto model = makeViewModel(longChat(20));
  showChat(model);
  const Point middle = ui::findType(*graph, "ScrollView")->frame.center();
  // 90 points up stays within the 100-point rule. A further 20 makes 110, and the button shows.
  graph->scrollWheel(middle, 0, -90);
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(ui::findIdentifier(*graph, "chat-scroll-bottom-button"), nullptr) << "90 points up";
  graph->scrollWheel(middle, 0, -20);
  MainQueue::shared().runUntilIdle();
  const ui::Node* button = ui::findIdentifier(*graph, "chat-scroll-bottom-button");
  ASSERT_NE(button, nullptr) << "110 points up";
  // The button's right edge sits 10 points inside the 390-point width.
  EXPECT_NEAR(button->frame.maxX(), 390 - 10, 1) << "bottom-right corner";

  ui::TouchDriver(*graph).tap(*button);
  MainQueue::shared().advance(1);
  EXPECT_TRUE(atEnd());
  EXPECT_EQ(ui::findIdentifier(*graph, "chat-scroll-bottom-button"), nullptr);
}

TEST_F(ChatViewTest, LeavingSavesTheChatEveryTime) {
  auto model = makeViewModel(longChat(1));
  showChat(model);
  graph->setAppeared(false);
  settle();
  ASSERT_TRUE(std::filesystem::exists(chatFile(model->chat().id())));
  // Removed so that the second leave has to write the file again.
  std::filesystem::remove(chatFile(model->chat().id()));
  graph->setAppeared(true);
  MainQueue::shared().runUntilIdle();
  graph->setAppeared(false);
  settle();
  EXPECT_TRUE(std::filesystem::exists(chatFile(model->chat().id())));
  // The last message is an answer, so showing the chat sends nothing.
  EXPECT_EQ(server.requests().size(), 0u) << "an answered chat asks nothing when shown";
}

TEST_F(ChatViewTest, ASecondScreenOfAnOpenChatSharesItsConversationAndSavesNothingOlder) {
  const Chat stale = longChat(1);
  history->save(stale);
  settle();
  auto scene = [&] {
    return ui::View(ChatSceneView(
                        stale, [] {}, screenServices))
        .environment<ChatInputServicesKey>(inputServices);
  };
  // The first screen is built from the stale copy and registers its conversation in openChats.
  graph = std::make_unique<ui::ViewGraph>(scene());
  graph->update();
  MainQueue::shared().runUntilIdle();
  ASSERT_TRUE(screenServices->openChats->isOpen(stale.id()));
  server.enqueue(answer("A newer answer"));
  typeAndSend("One more question");
  // The conversation the open screen uses, taken from openChats, so the generation can be awaited
  // on it.
  auto model = screenServices->openChats->viewModel(stale, screenServices->viewModel);
  ASSERT_TRUE(finishGeneration(*model));
  settle();

  // The same chat pushed again from its old copy, then left.
  ui::ViewGraph second(scene());
  second.update();
  MainQueue::shared().runUntilIdle();
  EXPECT_NE(ui::findText(second, "A newer answer"), nullptr) << "the open conversation is shown";
  second.setAppeared(false);
  settle();
  // Four messages: the stale copy's exchange plus the new question and answer.
  const Chat saved = readJson(chatFile(stale.id())).get<Chat>();
  EXPECT_EQ(saved.messages.size(), 4u) << "the old copy did not overwrite the newer messages";
  EXPECT_EQ(saved.messages.back().text, "A newer answer");
}

}  // namespace
}  // namespace tz::testing
