#include "graphics/detail/text_layout_worker.h"

#include <QCoreApplication>
#include <atomic>
#include <utility>

namespace tz::detail {
namespace {

// Set when the application ends: the worker's layout in progress stops.
std::atomic<bool> backgroundCancelled{false};
thread_local bool onLayoutWorker = false;

}  // namespace

void stopIfCancelled() {
  if (onLayoutWorker && backgroundCancelled.load(std::memory_order_relaxed))
    throw LayoutCancelled{};
}

BackgroundLayouts& BackgroundLayouts::shared() {
  static auto* layouts = new BackgroundLayouts;  // outlives the worker it joins
  return *layouts;
}

std::shared_ptr<const TextLayout> BackgroundLayouts::made(const AttributedString& text,
                                                          const TextLayoutOptions& options) {
  std::lock_guard lock(mutex_);
  for (auto it = made_.begin(); it != made_.end(); ++it) {
    if ((*it)->options() == options && (*it)->text().length() == text.length() &&
        (*it)->text() == text) {
      made_.splice(made_.begin(), made_, it);
      return made_.front();
    }
  }
  return nullptr;
}

void BackgroundLayouts::request(const AttributedString& text, const TextLayoutOptions& options,
                                std::function<void()> ready) {
  std::lock_guard lock(mutex_);
  if (stopped_) return;
  for (Job& job : jobs_) {
    if (job.options == options && job.text.length() == text.length() && job.text == text) {
      if (ready) job.ready.push_back(std::move(ready));
      return;
    }
  }
  Job job{text, options, {}};
  if (ready) job.ready.push_back(std::move(ready));
  jobs_.push_back(std::move(job));
  if (!worker_.joinable()) {
    qAddPostRoutine([] { BackgroundLayouts::shared().stop(); });
    worker_ = std::thread([this] { work(); });
  }
  wake_.notify_one();
}

void BackgroundLayouts::releaseUnused() {
  std::lock_guard lock(mutex_);
  made_.remove_if([](const auto& layout) { return layout.use_count() == 1; });
}

void BackgroundLayouts::stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    backgroundCancelled = true;
  }
  wake_.notify_one();
  if (worker_.joinable()) worker_.join();
  std::lock_guard lock(mutex_);
  made_.clear();
  jobs_.clear();
}

void BackgroundLayouts::work() {
  onLayoutWorker = true;
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopped_ || !jobs_.empty(); });
    if (stopped_) return;
    // The job stays queued while it runs, so that asking again joins it.
    const AttributedString text = jobs_.front().text;
    const TextLayoutOptions options = jobs_.front().options;
    lock.unlock();
    std::shared_ptr<const TextLayout> layout;
    try {
      layout = std::make_shared<const TextLayout>(text, options);
    } catch (const LayoutCancelled&) {
      return;
    } catch (...) {
      layout = nullptr;  // dropped: the text keeps showing its beginning
    }
    lock.lock();
    std::vector<std::function<void()>> ready = std::move(jobs_.front().ready);
    jobs_.pop_front();
    if (!layout) {
      ready.clear();
    } else {
      made_.push_front(std::move(layout));
      if (made_.size() > kKept) made_.pop_back();
    }
    lock.unlock();
    for (auto& callback : ready) callback();
    lock.lock();
  }
}

}  // namespace tz::detail
