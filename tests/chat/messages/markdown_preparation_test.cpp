#include "chat/messages/markdown_preparation.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "dispatch/main_queue.h"
#include "dispatch/worker_pool.h"
#include "render_fixture.h"

namespace tz::testing {
namespace {

MarkdownRequest longRequest(const std::string& last) {
  MarkdownRequest request;
  while (request.text.size() < 128 * 1024)
    request.text += "A paragraph with **bold** words and `code`.\n\n";
  request.text += last;
  request.theme = MarkdownTheme::gitHub();
  return request;
}

// The worker's queue, held busy until released.
struct HeldWorker {
  WorkerPool pool{1};
  std::promise<void> release;
  bool released = false;
  HeldWorker() {
    pool.async([held = release.get_future().share()] { held.wait(); });
  }
  ~HeldWorker() {
    if (!released) release.set_value();
  }
  // Lets the worker go and runs it and the main queue until both are idle.
  void run() {
    release.set_value();
    released = true;
    for (int i = 0; i < 4; ++i) {
      pool.waitUntilIdle();
      MainQueue::shared().runUntilIdle();
    }
  }
};

using MarkdownPreparerTest = RenderTest;

// A request dropped with its view (the chat left, the window closed) is
// cancelled and delivers nothing; a request made while another is on its
// way waits for it and starts nothing meanwhile.
TEST_F(MarkdownPreparerTest, DroppedRequestIsCancelled) {
  HeldWorker worker;
  auto preparer = std::make_shared<MarkdownPreparer>(worker.pool);
  int delivered = 0;
  const auto ready = [&delivered] { ++delivered; };
  EXPECT_EQ(preparer->prepared(longRequest("first"), {}, ready), nullptr);
  const Task first = preparer->task();
  preparer->prepared(longRequest("first"), {}, ready);
  preparer->prepared(longRequest("second"), {}, ready);
  EXPECT_FALSE(first.isCancelled());
  preparer.reset();
  EXPECT_TRUE(first.isCancelled());
  worker.run();
  EXPECT_TRUE(first.isFinished());
  EXPECT_EQ(delivered, 0);
  // Nothing cancelled was kept for another view.
  HeldWorker next;
  MarkdownPreparer another(next.pool);
  EXPECT_EQ(another.prepared(longRequest("first"), {}, ready), nullptr);
  EXPECT_EQ(another.prepared(longRequest("second"), {}, ready), nullptr);
}

// A growing text (an answer coming in) shows each text prepared in turn:
// the one on its way finishes, then the newest (texts between are
// skipped); meanwhile the view keeps the last text it had. Prepared texts
// are kept for the next view of the same text.
TEST_F(MarkdownPreparerTest, GrowingTextShowsEachPreparedTextInTurn) {
  HeldWorker worker;
  auto view = std::make_shared<MarkdownPreparer>(worker.pool);
  int delivered = 0;
  const auto ready = [&delivered] { ++delivered; };
  EXPECT_EQ(view->prepared(longRequest("first"), {}, ready), nullptr);
  EXPECT_EQ(view->prepared(longRequest("second"), {}, ready), nullptr);
  EXPECT_EQ(view->prepared(longRequest("third"), {}, ready), nullptr);
  worker.run();
  EXPECT_EQ(delivered, 2);
  const auto prepared = view->prepared(longRequest("third"), {}, ready);
  ASSERT_NE(prepared, nullptr);
  EXPECT_EQ(plainText(prepared->blocks.back().runs), "third");
  // While a newer text is prepared, the last one stays.
  EXPECT_EQ(view->prepared(longRequest("fourth"), {}, ready), prepared);

  HeldWorker next;
  MarkdownPreparer another(next.pool);
  EXPECT_EQ(another.prepared(longRequest("third"), {}, ready), prepared);
  const auto first = another.prepared(longRequest("first"), {}, ready);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(plainText(first->blocks.back().runs), "first");
  EXPECT_EQ(another.prepared(longRequest("second"), {}, ready), first);
}

}  // namespace
}  // namespace tz::testing
