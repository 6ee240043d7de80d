#include "chat/messages/markdown_preparation.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>

#include "dispatch/main_queue.h"
#include "dispatch/worker_pool.h"
#include "render_fixture.h"

namespace tz::testing {
namespace {

MarkdownRequest longRequest(const std::string& last) {
  MarkdownRequest request;
  while (request.text.size() < 2 * kBackgroundMarkdownBytes)
    request.text += "A paragraph with **bold** words and `code`.\n\n";
  request.text += last;
  request.theme = MarkdownTheme::gitHub();
  return request;
}

// The worker's queue, held busy until released.
struct HeldWorker {
  WorkerPool pool{1};
  std::promise<void> release;
  HeldWorker() {
    pool.async([held = release.get_future().share()] { held.wait(); });
  }
  void run() {
    release.set_value();
    pool.waitUntilIdle();
    MainQueue::shared().runUntilIdle();
  }
};

using MarkdownPreparerTest = RenderTest;

// A request replaced by another, or dropped with its view (the chat left,
// the window closed), is cancelled before its work starts and delivers
// nothing; the last request is prepared and kept for the next view.
TEST_F(MarkdownPreparerTest, ReplacedAndDroppedRequestsAreCancelled) {
  HeldWorker worker;
  auto preparer = std::make_shared<MarkdownPreparer>(worker.pool);
  int delivered = 0;
  const auto ready = [&delivered] { ++delivered; };
  EXPECT_EQ(preparer->prepared(longRequest("first"), {}, ready), nullptr);
  const Task first = preparer->task();
  // Asking again for the same text starts nothing new.
  preparer->prepared(longRequest("first"), {}, ready);
  EXPECT_FALSE(first.isCancelled());
  preparer->prepared(longRequest("second"), {}, ready);
  const Task second = preparer->task();
  EXPECT_TRUE(first.isCancelled());
  EXPECT_FALSE(second.isCancelled());
  preparer.reset();
  EXPECT_TRUE(second.isCancelled());
  worker.run();
  EXPECT_TRUE(first.isFinished() && second.isFinished());
  EXPECT_EQ(delivered, 0);

  HeldWorker next;
  auto view = std::make_shared<MarkdownPreparer>(next.pool);
  EXPECT_EQ(view->prepared(longRequest("second"), {}, ready), nullptr);
  next.run();
  EXPECT_EQ(delivered, 1);
  const auto prepared = view->prepared(longRequest("second"), {}, ready);
  ASSERT_NE(prepared, nullptr);
  EXPECT_EQ(plainText(prepared->blocks.back().runs), "second");
  // Another view of the same text finds it prepared.
  MarkdownPreparer another(next.pool);
  EXPECT_EQ(another.prepared(longRequest("second"), {}, ready), prepared);
  // While another text is prepared, the last one stays.
  EXPECT_EQ(view->prepared(longRequest("third"), {}, ready), prepared);
  view.reset();
  MainQueue::shared().runUntilIdle();
}

}  // namespace
}  // namespace tz::testing
