#pragma once

// Private to the text layout: the worker thread that lays out long texts,
// and the whole layouts it made.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "graphics/text_layout.h"

namespace tz::detail {

// Thrown on the worker by stopIfCancelled once its layout is no longer wanted.
struct LayoutCancelled {};
// Ends the worker's layout in progress once nothing waits for it or the
// application ends (a no-op on other threads); laying out calls it between
// pieces, a few milliseconds of work apart.
void stopIfCancelled();

// Long texts laid out one at a time on a worker thread, and the whole
// layouts it made. A layout is asked for with the layout of the text's
// beginning shown meanwhile: once no such layout lives (its text left the
// screen), the job is dropped, and its layout in progress stops. Whole
// layouts are kept while anything else holds them; of the others, the most
// recent are kept up to kUnheldBytes.
class BackgroundLayouts {
 public:
  static BackgroundLayouts& shared();

  // The whole layout of the text at these options.
  std::shared_ptr<const TextLayout> made(const AttributedString& text,
                                         const TextLayoutOptions& options);
  // A whole layout of the text at other options that differ only in a
  // width no narrower, whose widest line fits in the width asked for: its
  // lines are those of a layout at that width.
  std::shared_ptr<const TextLayout> wider(const AttributedString& text,
                                          const TextLayoutOptions& options);
  // Keeps a layout made from `source` (shown at another width) as long as source.
  void keep(std::shared_ptr<const TextLayout> layout, std::shared_ptr<const TextLayout> source);
  // The text at these options from a whole layout of the same characters
  // and width in other colours, kept as a whole layout of its own; null when
  // there is none, or the text differs in more than colours.
  std::shared_ptr<const TextLayout> recoloured(const AttributedString& text,
                                               const TextLayoutOptions& options);
  // Lays the text out unless it is on its way (at these options, or at a
  // wider width the lines may fit); wanted while `shown` lives; `ready`
  // runs on the worker when the whole is made.
  void request(const AttributedString& text, const TextLayoutOptions& options,
               const std::shared_ptr<const TextLayout>& shown, std::function<void()> ready);
  // Lets go of the layouts nothing else holds.
  void releaseUnused();
  void stop();
  // Whether the job the worker runs is no longer wanted.
  bool runningJobCancelled();

  // Whole layouts kept that nothing else holds, about what they hold in
  // memory at most (the newest is kept whatever it weighs).
  static constexpr std::size_t kUnheldBytes = 64 << 20;

 private:
  struct Job {
    AttributedString text;
    TextLayoutOptions options;
    std::vector<std::function<void()>> ready;
    std::vector<std::weak_ptr<const TextLayout>> wanted;  // the layouts shown meanwhile
    bool stillWanted() const;
  };
  struct Kept {
    std::shared_ptr<const TextLayout> layout;
    std::shared_ptr<const TextLayout> source;  // what it is shown from, if another
    std::size_t weight = 0;
  };

  void work();
  // Runs the front job; false when the worker is to stop.
  bool runFront(std::unique_lock<std::mutex>& lock);
  // Adds a layout in front; gives the ones that went, to let go of outside the lock.
  std::list<Kept> add(Kept kept);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::list<Kept> made_;  // most recently used first
  std::thread worker_;
  bool stopped_ = false;
  std::atomic<bool> ending_{false};
};

}  // namespace tz::detail
