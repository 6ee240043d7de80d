#pragma once

#include <memory>
#include <utility>

namespace tz {

// Runs `work` asynchronously on `queue`, then `completion` with its result
// asynchronously on `completionQueue`; returns at once and nothing waits.
// A queue is anything with async(work): the main queue or a serial queue.
template <typename WorkQueue, typename CompletionQueue, typename Work, typename Completion>
void performAsync(Work work, WorkQueue& queue, CompletionQueue& completionQueue,
                  Completion completion) {
  queue.async(
      [work = std::move(work), &completionQueue, completion = std::move(completion)]() mutable {
        auto result = std::make_shared<decltype(work())>(work());
        completionQueue.async([completion = std::move(completion), result]() mutable {
          completion(std::move(*result));
        });
      });
}

}  // namespace tz
