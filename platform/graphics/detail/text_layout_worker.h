#pragma once

// Private to the text layout: the worker thread that lays out long texts.

#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "graphics/text_layout.h"

namespace tz::detail {

// Thrown on the worker by stopIfCancelled once the application ends.
struct LayoutCancelled {};
// Ends the worker's layout in progress once the application ends (a no-op
// on other threads); laying out calls it between pieces.
void stopIfCancelled();

// Long texts laid out one at a time on a worker thread, and the last few
// layouts it made. The worker stops, its layout in progress cancelled, when
// the application ends.
class BackgroundLayouts {
 public:
  static BackgroundLayouts& shared();

  // The whole layout of the text when the worker has made it.
  std::shared_ptr<const TextLayout> made(const AttributedString& text,
                                         const TextLayoutOptions& options);
  // Lays the text out unless it is already on its way; `ready` runs on the
  // worker when it is done.
  void request(const AttributedString& text, const TextLayoutOptions& options,
               std::function<void()> ready);
  void releaseUnused();
  void stop();

 private:
  struct Job {
    AttributedString text;
    TextLayoutOptions options;
    std::vector<std::function<void()>> ready;
  };
  // Whole layouts kept: a megabyte of text holds a few megabytes of lines.
  static constexpr std::size_t kKept = 2;

  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::list<std::shared_ptr<const TextLayout>> made_;
  std::thread worker_;
  bool stopped_ = false;
};

}  // namespace tz::detail
