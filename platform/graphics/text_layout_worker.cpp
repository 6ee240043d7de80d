/*
 * Runs one background thread that lays out text and keeps the finished layouts in a list ordered
 * by last use. Callers try made for an exact match, wider for a complete layout whose lines still
 * hold at the asked width, or recoloured; on a miss, request queues a job or joins a queued one.
 * The worker lays out the front job without the lock, then adds the result and runs the job's
 * ready callbacks. One mutex guards the cache, the jobs and the stop flags, and evicted layouts
 * are released only after it is unlocked.
 */
#include "graphics/detail/text_layout_worker.h"

#include <QCoreApplication>
#include <utility>
#include <vector>

#include "graphics/detail/text_layout_impl.h"

namespace tz::detail {
namespace {

// Set only on the worker thread, so stopIfCancelled does nothing on any other thread.
thread_local bool onLayoutWorker = false;

bool sameText(const AttributedString& a, const AttributedString& b) {
  return a.length() == b.length() && a == b;
}

bool sameButWidth(const TextLayoutOptions& a, const TextLayoutOptions& b) {
  // A copy of `a` with b's width: equal to `b` only when the options differ at most in width.
  TextLayoutOptions widthOfB = a;
  widthOfB.width = b.width;
  return widthOfB == b;
}

// Whether `wide` (laid out at its width) shows its lines unchanged at `width`.
bool fitsAt(const TextLayout& wide, double width) {
  return !wide.isPartial() && width <= wide.options().width && width >= wide.size().width;
}

}  // namespace

void stopIfCancelled() {
  if (onLayoutWorker && BackgroundLayouts::shared().runningJobCancelled()) throw LayoutCancelled{};
}

BackgroundLayouts& BackgroundLayouts::shared() {
  static auto* layouts = new BackgroundLayouts;  // outlives the worker it joins
  return *layouts;
}

bool BackgroundLayouts::Job::stillWanted() const {
  // Entries are weak: a job stays wanted while any layout that asked for it is still alive.
  for (const auto& shown : wanted) {
    if (!shown.expired()) return true;
  }
  return false;
}

std::shared_ptr<const TextLayout> BackgroundLayouts::made(const AttributedString& text,
                                                          const TextLayoutOptions& options) {
  std::lock_guard lock(mutex_);
  for (auto it = made_.begin(); it != made_.end(); ++it) {
    if (it->layout->options() == options && sameText(it->layout->text(), text)) {
      // A hit moves to the front, which add skips and counts from when evicting.
      made_.splice(made_.begin(), made_, it);
      return made_.front().layout;
    }
  }
  return nullptr;
}

std::shared_ptr<const TextLayout> BackgroundLayouts::wider(const AttributedString& text,
                                                           const TextLayoutOptions& options) {
  std::lock_guard lock(mutex_);
  for (const Kept& kept : made_) {
    if (!kept.source && sameButWidth(kept.layout->options(), options) &&
        fitsAt(*kept.layout, options.width) && sameText(kept.layout->text(), text))
      return kept.layout;
  }
  return nullptr;
}

void BackgroundLayouts::keep(std::shared_ptr<const TextLayout> layout,
                             std::shared_ptr<const TextLayout> source) {
  const std::size_t weight = layout->impl().shownBytes();
  std::list<Kept> dropped;  // let go of once the lock is
  std::lock_guard lock(mutex_);
  dropped = add({std::move(layout), std::move(source), weight});
}

std::shared_ptr<const TextLayout> BackgroundLayouts::recoloured(const AttributedString& text,
                                                                const TextLayoutOptions& options) {
  std::vector<std::shared_ptr<const TextLayout>> candidates;
  {
    std::lock_guard lock(mutex_);
    for (const Kept& kept : made_) {
      const TextLayout& layout = *kept.layout;
      // A cheap filter; candidate->recoloured decides the rest and yields null when it cannot
      // serve the text.
      if (layout.options().width == options.width && layout.text().length() == text.length())
        candidates.push_back(kept.layout);
    }
  }
  // Compared and recoloured outside the lock: the worker adds meanwhile.
  for (const auto& candidate : candidates) {
    auto layout = candidate->recoloured(text, options);
    if (!layout) continue;
    // Its own pieces once the one it came from is let go: weighed whole.
    const std::size_t weight = layout->impl().bytes();
    std::list<Kept> dropped;  // let go of once the lock is
    std::lock_guard lock(mutex_);
    dropped = add({layout, nullptr, weight});
    return layout;
  }
  return nullptr;
}

std::list<BackgroundLayouts::Kept> BackgroundLayouts::add(Kept kept) {
  made_.push_front(std::move(kept));
  // Of the layouts nothing else holds, the oldest go beyond the weight.
  std::list<Kept> dropped;
  // Only entries nobody else holds (use count 1) are summed, from newest to oldest. With a limit
  // of 100 and such weights 60, 30, 40, the sums are 60, 90, 130, so only the third goes.
  std::size_t unheld = 0;
  for (auto it = std::next(made_.begin()); it != made_.end();) {
    const auto next = std::next(it);
    if (it->layout.use_count() == 1) {
      unheld += it->weight;
      if (unheld > kUnheldBytes) dropped.splice(dropped.end(), made_, it);
    }
    it = next;
  }
  return dropped;
}

void BackgroundLayouts::request(const AttributedString& text, const TextLayoutOptions& options,
                                const std::shared_ptr<const TextLayout>& shown,
                                std::function<void()> ready) {
  std::lock_guard lock(mutex_);
  if (stopped_) return;
  for (Job& job : jobs_) {
    // A queued job for the same text at this width or wider takes over the request, gaining its
    // callback and its shown layout.
    if (sameButWidth(job.options, options) && options.width <= job.options.width &&
        sameText(job.text, text)) {
      if (ready) job.ready.push_back(std::move(ready));
      std::erase_if(job.wanted, [](const auto& other) { return other.expired(); });
      job.wanted.push_back(shown);
      return;
    }
  }
  Job job{text, options, {}, {shown}};
  if (ready) job.ready.push_back(std::move(ready));
  jobs_.push_back(std::move(job));
  // The worker starts with the first request, and a Qt post routine stops it when the application
  // ends.
  if (!worker_.joinable()) {
    qAddPostRoutine([] { BackgroundLayouts::shared().stop(); });
    worker_ = std::thread([this] { work(); });
  }
  wake_.notify_one();
}

void BackgroundLayouts::releaseUnused() {
  std::list<Kept> dropped;  // let go of once the lock is
  std::lock_guard lock(mutex_);
  // A layout shown from another holds it: those go first (they hold little).
  made_.remove_if([](const Kept& kept) { return kept.source && kept.layout.use_count() == 1; });
  // After the derived layouts, every other layout held only by the cache goes too.
  for (auto it = made_.begin(); it != made_.end();) {
    const auto next = std::next(it);
    if (it->layout.use_count() == 1) dropped.splice(dropped.end(), made_, it);
    it = next;
  }
}

void BackgroundLayouts::stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    // ending_ is read without the lock by runningJobCancelled; stopped_ ends the wait loop and
    // refuses new requests.
    ending_ = true;
  }
  wake_.notify_one();
  if (worker_.joinable()) worker_.join();
  std::lock_guard lock(mutex_);
  // Cleared only after the join, so the worker can no longer add to either.
  made_.clear();
  jobs_.clear();
}

bool BackgroundLayouts::runningJobCancelled() {
  if (ending_.load(std::memory_order_relaxed)) return true;
  std::lock_guard lock(mutex_);
  // The front job is the one running, since it stays queued until its layout is done.
  return jobs_.empty() || !jobs_.front().stillWanted();
}

void BackgroundLayouts::work() {
  onLayoutWorker = true;
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopped_ || !jobs_.empty(); });
    if (stopped_ || !runFront(lock)) return;
  }
}

bool BackgroundLayouts::runFront(std::unique_lock<std::mutex>& lock) {
  // A job nobody still shows is dropped without being laid out.
  if (!jobs_.front().stillWanted()) {
    jobs_.pop_front();
    return true;
  }
  // The job stays queued while it runs, so that asking again joins it.
  const AttributedString text = jobs_.front().text;
  const TextLayoutOptions options = jobs_.front().options;
  lock.unlock();
  std::shared_ptr<const TextLayout> layout;
  bool cancelled = false;
  try {
    layout = std::make_shared<const TextLayout>(text, options);
  } catch (const LayoutCancelled&) {
    cancelled = true;
  } catch (...) {
    layout = nullptr;  // dropped: the text keeps showing its beginning
  }
  lock.lock();
  // Stopping: work returns at once, and stop clears the queue after the join.
  if (ending_) return false;
  // Asked for again since it was cancelled: it runs again.
  if (cancelled && jobs_.front().stillWanted()) return true;
  std::vector<std::function<void()>> ready = std::move(jobs_.front().ready);
  jobs_.pop_front();
  // A failed or cancelled layout drops the job's callbacks unrun.
  if (!layout) return true;
  std::list<Kept> dropped = add({layout, nullptr, layout->impl().bytes()});
  lock.unlock();
  dropped.clear();  // let go of outside the lock
  // Run without the lock, so a callback may call made or request.
  for (auto& callback : ready) callback();
  lock.lock();
  return true;
}

}  // namespace tz::detail
