// A chat-like screen in a lazy list at 390 x 844: first layout, one scroll
// step, appending one row and changing one row's text, for 100, 500 and
// 2,000 rows. The baseline is the same screen in an eager stack with every
// node built and laid out again on each change, measured in the same run.
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "benchmark_timing.h"
#include "combine/observable_object.h"
#include "combine/published.h"
#include "dispatch/main_queue.h"
#include "swiftui/view.h"
#include "swiftui/view_graph.h"

namespace tz::ui {
namespace {

using testing::median;
using testing::millis;

// An observable chat message: `text` is created with this message as its owner, and the
// text-change step of `measure` sets it. `id` is the `ForEach` key, and `mine` picks the bubble's
// side and colour.
class Message : public ObservableObject {
 public:
  Message(std::string id, std::string text, bool mine)
      : id(std::move(id)), mine(mine), text(this, std::move(text)) {}
  std::string id;
  bool mine;
  Published<std::string> text;
};

class ChatModel : public ObservableObject {
 public:
  Published<std::vector<std::shared_ptr<Message>>> messages{this, {}};
};

// Mixes three row heights. The code-block test runs first, so i = 57 (57 % 25 == 7, and 57 % 3 ==
// 0) gets the 40-line block; i = 9 gets the wrapping paragraph, and i = 10 the short line.
std::string messageText(int i) {
  if (i % 25 == 7) {
    std::string block;
    for (int line = 0; line < 40; ++line)
      block += "Line " + std::to_string(line) + " of a long code block\n";
    return block;
  }
  if (i % 3 == 0)
    return "A longer answer that wraps over a few lines of the bubble, with some detail about "
           "message " +
           std::to_string(i) + " and what it said.";
  return "Short message " + std::to_string(i);
}

struct MessageRow {
  std::shared_ptr<Message> message;
  // Observing the message lets a change to this one message's text re-evaluate this row.
  View body(Context& context) const {
    context.observe(message);
    const Color bubble = message->mine ? Color::fromRGB(0x007AFF) : Color::white(0.92);
    View text = Text(message->text.value())
                    .padding(12)
                    .background(RoundedRectangle(16).fill(bubble))
                    .frame(FlexibleFrame{
                        .maxWidth = 300,
                        .alignment = message->mine ? Alignment::trailing() : Alignment::leading()});
    // The `Spacer`'s position pushes the bubble to the trailing edge for the user's own messages
    // and to the leading edge for the others.
    return HStack(0, message->mine ? std::vector<View>{Spacer(), text}
                                   : std::vector<View>{text, Spacer()})
        .padding(EdgeInsets{4, 12, 4, 12});
  }
};

struct ChatScreen {
  std::shared_ptr<ChatModel> model;
  bool lazy;
  // Observing the model re-evaluates the screen when the message list is replaced. Rows are keyed
  // by message id, and only the stack type depends on `lazy`, so the two measurements differ in
  // nothing else.
  View body(Context& context) const {
    context.observe(model);
    View rows = ForEach(
        model->messages.value(), [](const std::shared_ptr<Message>& m) { return m->id; },
        [](const std::shared_ptr<Message>& m) { return MessageRow{m}; });
    View stack = lazy ? LazyVStack(HorizontalAlignment::leading, 0, {rows})
                      : VStack(HorizontalAlignment::leading, 0, {rows});
    return ScrollView(stack);
  }
};

// Ids run "m0" to "m(count-1)" and even indices are the user's own messages. The list is published
// once, with a single `set`.
std::shared_ptr<ChatModel> makeModel(int count) {
  auto model = std::make_shared<ChatModel>();
  std::vector<std::shared_ptr<Message>> messages;
  for (int i = 0; i < count; ++i) {
    std::string id = "m";
    id += std::to_string(i);
    messages.push_back(std::make_shared<Message>(std::move(id), messageText(i), i % 2 == 0));
  }
  model->messages.set(std::move(messages));
  return model;
}

// Medians in milliseconds, one per measured operation.
struct Figures {
  double firstLayout = 0, scrollStep = 0, append = 0, changeText = 0;
};

// `full`: every change rebuilds and lays out every node, as before lazy
// stacks and reused subtrees.
Figures measure(int count, bool lazy, bool full) {
  Figures figures;
  std::vector<double> first;
  for (int run = 0; run < 3; ++run) {
    auto model = makeModel(count);
    first.push_back(millis([&] { ViewGraph graph(ChatScreen{model, lazy}); }));
  }
  figures.firstLayout = median(first);

  // One model and graph serve the three change sequences in the order text, scroll, append. State
  // carries over: scrolling starts from the edited list, and appends follow 30 × 40 = 1200 points
  // of scrolling.
  auto model = makeModel(count);
  ViewGraph graph(ChatScreen{model, lazy});
  // In full mode the whole graph is marked for update before the main queue is drained. The queued
  // update work therefore runs inside every timed step in both modes.
  auto settle = [&] {
    if (full) graph.setNeedsUpdate();
    MainQueue::shared().runUntilIdle();
  };
  std::vector<double> changes;
  for (int step = 0; step < 15; ++step) {
    // A message on screen.
    const auto message = model->messages.value()[2];
    changes.push_back(millis([&] {
      message->text.set("Edited " + std::to_string(step));
      settle();
    }));
  }
  figures.changeText = median(changes);

  std::vector<double> scrolls;
  for (int step = 0; step < 30; ++step) {
    scrolls.push_back(millis([&] {
      // Scroll wheel at the horizontal centre of the 390-point width, 40 points per step.
      graph.scrollWheel({195, 400}, 0, 40);
      settle();
    }));
  }
  figures.scrollStep = median(scrolls);

  std::vector<double> appends;
  for (int step = 0; step < 15; ++step) {
    appends.push_back(millis([&] {
      // The vector is copied, extended and set back as a whole, so the `Published` value changes.
      // The "new" ids cannot collide with the "m" keys.
      auto messages = model->messages.value();
      messages.push_back(std::make_shared<Message>("new" + std::to_string(step), "Appended message",
                                                   step % 2 == 0));
      model->messages.set(std::move(messages));
      settle();
    }));
  }
  figures.append = median(appends);
  return figures;
}

}  // namespace
}  // namespace tz::ui

int main(int argc, char** argv) {
  // An overwrite flag of 0 keeps any value already set in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("TEZMO_RUNNING_TESTS", "1", 0);
  QGuiApplication app(argc, argv);
  tz::MainQueueTestScope queue;
  using tz::ui::Figures;
  const std::vector<int> counts{100, 500, 2000};
  std::vector<Figures> lazy, baseline;
  for (int count : counts) {
    lazy.push_back(tz::ui::measure(count, true, false));
    baseline.push_back(tz::ui::measure(count, false, true));
  }
  std::printf("chat screen, 390 x 844, milliseconds (median)\n");
  // Each count header is a space plus 28 characters, matching the 1 + 9 + 1 + 9 + 1 + 8 characters
  // of the lazy, baseline and ratio columns printed under it.
  std::printf("%-22s %28s %28s %28s\n", "", "100 rows", "500 rows", "2000 rows");
  std::printf("%-22s", "");
  for (std::size_t i = 0; i < counts.size(); ++i)
    std::printf(" %9s %9s %8s", "lazy", "baseline", "ratio");
  std::printf("\n");
  // Pointers to members let one loop print every figure for every row count.
  const std::vector<std::pair<const char*, double Figures::*>> rows{
      {"first layout", &Figures::firstLayout},
      {"scroll step", &Figures::scrollStep},
      {"append one row", &Figures::append},
      {"change one row's text", &Figures::changeText},
  };
  for (const auto& [name, field] : rows) {
    std::printf("%-22s", name);
    for (std::size_t i = 0; i < counts.size(); ++i) {
      const double l = lazy[i].*field;
      const double b = baseline[i].*field;
      // The ratio is baseline over lazy: a 12 ms baseline against 0.5 ms lazy prints 24.0x.
      std::printf(" %9.3f %9.3f %7.1fx", l, b, b / l);
    }
    std::printf("\n");
  }
  return 0;
}
