// Changes in the chat screen in a real window (390 x 844 points at the
// screen's pixel ratio), each timed from the change (a new value of the view
// model's state or messages) to the frame the window draws for it: the typing
// bubble appearing, an answer appended, the last answer's text replaced by a
// longer one, and a 50 KB Markdown answer appended, in chats of 100 and 2,000
// messages.
// How the baselines are timed: right after each change's frame, the area that
// frame redrew is marked and drawn again with no change to the model, in the
// same process state (same rows, same caches), so change and baseline
// alternate sample by sample. New message lists are made before the timing
// starts; the change hands one over. Between samples the change is undone (untimed)
// and the screen left to settle, so the scroll to the end and any animation
// finish before the next change.
#include "chat_update_benchmark.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "benchmark_timing.h"
#include "chat/conversation/chat_view_model.h"
#include "chat/conversation_view/chat_scene_view.h"
#include "chat/conversation_view/chat_screen_services.h"
#include "chat/conversation_view/open_chats.h"
#include "chat_benchmark_chats.h"
#include "dispatch/main_queue.h"
#include "foundation/uuid.h"
#include "render/window_host.h"
#include "swiftui/hosting_controller.h"
#include "uikit/window.h"
#include "window_settle.h"

namespace tz::testing {
namespace {

constexpr int kRepeats = 20;
constexpr int kLongRepeats = 6;
constexpr std::size_t kLongAnswerBytes = 50 * 1024;
// Long enough for the scroll to the end that follows a change of the
// messages (after 0.05 s, animated) to finish.
constexpr double kSettle = 0.6;

struct Screen {
  std::shared_ptr<ChatScreenServices> services;
  std::shared_ptr<UIWindow> window;
  std::unique_ptr<WindowHost> host;
  std::shared_ptr<ChatViewModel> model;
};

Screen openScreen(const Chat& chat) {
  Screen screen;
  screen.services = std::make_shared<ChatScreenServices>();
  screen.services->openChats = std::make_shared<OpenChats>();
  auto controller = std::make_shared<UIHostingController>(ui::View(ChatSceneView(
      chat, [] {}, screen.services)));
  screen.window = std::make_shared<UIWindow>(Rect(0, 0, 390, 844));
  screen.window->setRootViewController(controller);
  screen.window->makeKeyAndVisible();
  screen.host = std::make_unique<WindowHost>(
      screen.window, WindowHostOptions{"chat update benchmark", {390, 844}});
  screen.host->show();
  MainQueue::shared().runUntilIdle();
  screen.host->drawPendingFrame();
  // The live view model of the chat: the one the screen shows.
  screen.model = screen.services->openChats->viewModel(chat, screen.services->viewModel);
  settle(*screen.host, 0.6);
  return screen;
}

struct Samples {
  std::vector<double> changes;
  std::vector<double> baselines;
  std::vector<double> shares;   // of the window drawn by the change's frame
  std::vector<double> updates;  // of the change: the update before drawing
};

// Times `change` to its drawn frame, then the same damage drawn again.
void sample(Screen& screen, Samples& samples, const std::function<void()>& change) {
  double updated = 0;
  samples.changes.push_back(millis([&] {
    updated = millis([&] {
      change();
      MainQueue::shared().runUntilIdle();
    });
    screen.host->drawPendingFrame();
  }));
  samples.updates.push_back(updated);
  const Rect area = screen.host->lastFrame().area;
  samples.shares.push_back(screen.host->lastFrame().drawnArea / (390.0 * 844));
  if (area.isNull() || area.isEmpty()) return;
  samples.baselines.push_back(millis([&] {
    screen.window->setNeedsDisplayInRect(area);
    screen.host->drawPendingFrame();
  }));
}

Message answer(std::string text) {
  Message message;
  message.id = UUID::random().uuidString();
  message.role = Message::Role::model;
  message.text = std::move(text);
  return message;
}

struct Row {
  std::string kind;
  int messages = 0;
  Samples samples;
};

std::vector<Row> measure(const Chat& chat, double& pixelRatio) {
  Screen screen = openScreen(chat);
  for (QWindow* shown : QGuiApplication::topLevelWindows()) {
    if (shown->isVisible()) pixelRatio = shown->devicePixelRatio();
  }
  const int count = static_cast<int>(chat.messages.size());
  std::vector<Row> rows;
  const std::vector<Message> base = screen.model->messages.value();

  Row typing{"typing bubble appears", count, {}};
  for (int i = 0; i < kRepeats; ++i) {
    sample(screen, typing.samples, [&] { screen.model->state.set(ChatViewModelState::pending()); });
    screen.model->state.set(ChatViewModelState::normal());
    settle(*screen.host, kSettle);
  }
  rows.push_back(std::move(typing));

  Row appended{"answer appended", count, {}};
  for (int i = 0; i < kRepeats; ++i) {
    std::vector<Message> next = base;
    next.push_back(answer(answerText(i)));
    sample(screen, appended.samples, [&] { screen.model->messages.set(std::move(next)); });
    screen.model->messages.set(base);
    settle(*screen.host, kSettle);
  }
  rows.push_back(std::move(appended));

  // One answer that grows by a sentence at each change.
  Row growing{"growing answer's text replaced", count, {}};
  std::vector<Message> shown = base;
  shown.push_back(answer("The answer begins"));
  screen.model->messages.set(shown);
  settle(*screen.host, kSettle);
  for (int i = 0; i < kRepeats; ++i) {
    shown.back().text += " and goes on with sentence " + std::to_string(i) + ", **growing**.";
    std::vector<Message> next = shown;
    sample(screen, growing.samples, [&] { screen.model->messages.set(std::move(next)); });
    settle(*screen.host, kSettle);
  }
  screen.model->messages.set(base);
  settle(*screen.host, kSettle);
  rows.push_back(std::move(growing));

  Row longAnswerRow{"50 KB answer appended", count, {}};
  for (int i = 0; i < kLongRepeats; ++i) {
    // A different text each time: no cache has it yet.
    std::vector<Message> next = base;
    next.push_back(answer(longAnswer(kLongAnswerBytes, i)));
    sample(screen, longAnswerRow.samples, [&] { screen.model->messages.set(std::move(next)); });
    screen.model->messages.set(base);
    settle(*screen.host, kSettle);
  }
  rows.push_back(std::move(longAnswerRow));
  screen.host->close();
  MainQueue::shared().runUntilIdle();
  return rows;
}

}  // namespace

void runChatUpdateBenchmark(const ImageAttachment& photo) {
  std::vector<Row> rows;
  double pixelRatio = 0;
  for (int count : {100, 2000}) {
    for (Row& row : measure(makeChat(count, photo), pixelRatio)) rows.push_back(std::move(row));
  }
  std::printf(
      "\nchanges in the chat screen in a window, 390 x 844 at %gx: change to drawn frame, "
      "milliseconds\n",
      pixelRatio);
  std::printf("%-32s %8s %8s %8s %9s %8s %7s %7s\n", "", "messages", "median", "p90", "baseline",
              "ratio", "drawn", "update");
  for (const Row& row : rows) {
    const double median = percentile(row.samples.changes, 0.5);
    const double baseline =
        row.samples.baselines.empty() ? 0 : percentile(row.samples.baselines, 0.5);
    std::printf("%-32s %8d %8.2f %8.2f %9.2f %7.2fx %6.1f%% %7.2f\n", row.kind.c_str(),
                row.messages, median, percentile(row.samples.changes, 0.9), baseline,
                baseline > 0 ? median / baseline : 0.0, percentile(row.samples.shares, 0.5) * 100,
                percentile(row.samples.updates, 0.5));
  }
  std::printf(
      "baseline: the area each change's frame drew, drawn again right after it with no change "
      "(median); drawn: median share of the window the change's frame drew; update: median time "
      "of the change before drawing\n");
}

}  // namespace tz::testing
