/*
 * Typesets TeX requests on one serial worker and caches every result, image or error, under a key
 * built from the request's fields. render and renderAndWait look in the cache under the mutex
 * first. On a miss, render files the completion under the key, and only the first waiter for that
 * key queues a job; renderAndWait instead runs the work synchronously on the worker. On the
 * worker, produce loads the MathJax engine lazily, typesets to SVG and draws it, and store then
 * caches the result and evicts the oldest entries. Completions from render always run on the main
 * queue.
 */
#include "text/tex_renderer.h"

#include <atomic>
#include <cstdlib>
#include <list>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "dispatch/main_queue.h"
#include "dispatch/serial_queue.h"
#include "text/detail/formula_image.h"
#include "text/detail/mathjax_engine.h"
#include "text/utf8.h"

#ifndef TEZMO_MATHJAX_BUNDLE
#define TEZMO_MATHJAX_BUNDLE ""
#endif

namespace tz {
namespace {

// MathJax's own fonts have an x-height of 0.442 em.
constexpr double kExPerEm = 0.442;

using Key = std::tuple<std::string, bool, double, std::string>;

// The colour enters the key as a hex string, so requests that differ only in colour are cached
// separately, each drawn in its own colour.
Key keyOf(const TexRequest& request) {
  return {request.tex, request.display, request.fontSize, request.color.hexString(true)};
}

}  // namespace

struct TexRenderer::State {
  Options options;
  mutable std::mutex mutex;
  std::map<Key, TexResult> cache;
  // Insertion order, not use order: a cache hit never moves a key, so eviction drops the
  // longest-stored entry even if it is used often.
  std::list<Key> cacheOrder;  // oldest first
  // Completions waiting on a key whose job is already queued; while the key is present, equal
  // requests only add themselves here.
  std::map<Key, std::vector<std::function<void(const TexResult&)>>> waiting;
  Statistics statistics;
  // Used on the worker only.
  std::unique_ptr<detail::MathJaxEngine> engine;
  // Kept once loading throws, so the load is not retried and every later request gets this same
  // error.
  std::optional<Error> engineError;
  // Atomic because typesetterLoaded reads it from other threads without taking the mutex.
  std::atomic<bool> engineTried = false;
  // Last, so it is joined before the rest goes.
  std::unique_ptr<SerialQueue> worker;

  void startEngine() {
    if (engine || engineError) return;
    engineTried = true;
    try {
      engine = std::make_unique<detail::MathJaxEngine>(options.bundlePath);
    } catch (const Error& error) {
      engineError = error;
    }
  }

  // On the worker.
  TexResult produce(const TexRequest& request) {
    // The length is checked before startEngine, so an overlong formula is refused without loading
    // the engine and is not counted as a typeset run.
    if (request.tex.size() > kMaxTexLength) {
      return Error::described(kErrorDomain, tooLong, "The formula is too long to typeset.");
    }
    startEngine();
    if (engineError) return *engineError;
    {
      std::lock_guard lock(mutex);
      ++statistics.typesetRuns;
    }
    try {
      // Malformed bytes are replaced before the engine sees the TeX; the ex size is fontSize times
      // kExPerEm, so 16 pt gives 7.072.
      const std::string svg = engine->typeset(validUtf8(request.tex), request.display,
                                              request.fontSize, request.fontSize * kExPerEm);
      return detail::drawFormulaSvg(svg, request.fontSize, request.color, options.pixelsPerPoint);
    } catch (const Error& error) {
      return error;
    }
  }

  // Under the lock.
  void store(const Key& key, const TexResult& result) {
    // Only a new key is appended to the order, so storing an existing key changes neither its
    // cached result nor its place. With capacity 512, storing the 513th key evicts the first one
    // stored.
    if (cache.emplace(key, result).second) cacheOrder.push_back(key);
    while (cache.size() > options.cacheCapacity && !cacheOrder.empty()) {
      cache.erase(cacheOrder.front());
      cacheOrder.pop_front();
    }
  }

  std::optional<TexResult> lookUp(const Key& key) {
    auto found = cache.find(key);
    if (found == cache.end()) return std::nullopt;
    ++statistics.cacheHits;
    return found->second;
  }
};

TexRenderer::TexRenderer() : TexRenderer(Options{}) {}

TexRenderer::TexRenderer(Options options) : state_(std::make_shared<State>()) {
  // The default path is resolved once, at construction, so a later change to the environment
  // variable does not affect this renderer.
  if (options.bundlePath.empty()) options.bundlePath = defaultBundlePath();
  state_->options = std::move(options);
  state_->worker = std::make_unique<SerialQueue>("tz.text.tex");
}

TexRenderer::~TexRenderer() {
  // The engine belongs to the worker's thread; it goes there, then the worker.
  State* state = state_.get();
  state_->worker->async([state] { state->engine.reset(); });
  state_->worker.reset();
}

TexRenderer& TexRenderer::shared() {
  // Never destroyed: its worker may draw until the process ends, after the
  // GUI application is gone.
  static TexRenderer* renderer = new TexRenderer;
  return *renderer;
}

std::string TexRenderer::defaultBundlePath() {
  if (const char* path = std::getenv("TEZMO_MATHJAX_BUNDLE"); path && *path) return path;
  return TEZMO_MATHJAX_BUNDLE;
}

void TexRenderer::render(const TexRequest& request,
                         std::function<void(const TexResult&)> completion) {
  const Key key = keyOf(request);
  {
    std::lock_guard lock(state_->mutex);
    // Even a cache hit is delivered through the main queue, so the completion never runs inside
    // render.
    if (std::optional<TexResult> cached = state_->lookUp(key)) {
      MainQueue::shared().async([completion = std::move(completion), result = std::move(*cached)] {
        completion(result);
      });
      return;
    }
    auto& waiting = state_->waiting[key];
    waiting.push_back(std::move(completion));
    // A second equal request returns here; the job queued for the first delivers the result to
    // both.
    if (waiting.size() > 1) return;
  }
  State* state = state_.get();
  // The request and key are copied into the job, so the caller's request need not outlive render.
  state_->worker->async([state, request, key] {
    TexResult result = state->produce(request);
    std::vector<std::function<void(const TexResult&)>> completions;
    {
      std::lock_guard lock(state->mutex);
      state->store(key, result);
      // The result is stored and the waiters are taken under one lock. A render that arrives
      // afterwards therefore finds the cache entry instead of an emptied waiting list.
      completions = std::move(state->waiting[key]);
      state->waiting.erase(key);
    }
    // Completions are posted after the lock is released, each with its own copy of the result.
    for (auto& completion : completions) {
      MainQueue::shared().async(
          [completion = std::move(completion), result] { completion(result); });
    }
  });
}

std::optional<TexResult> TexRenderer::cachedResult(const TexRequest& request) const {
  std::lock_guard lock(state_->mutex);
  return state_->lookUp(keyOf(request));
}

TexResult TexRenderer::renderAndWait(const TexRequest& request) {
  const Key key = keyOf(request);
  {
    std::lock_guard lock(state_->mutex);
    if (std::optional<TexResult> cached = state_->lookUp(key)) return *cached;
  }
  State* state = state_.get();
  // Blocks the caller until produce has run on the worker; the result is then cached the same way
  // render caches it.
  TexResult result = state_->worker->sync([state, &request] { return state->produce(request); });
  std::lock_guard lock(state_->mutex);
  state_->store(key, result);
  return result;
}

void TexRenderer::waitUntilIdle() { state_->worker->waitUntilIdle(); }

// Only cached results go; the statistics counters keep their totals.
void TexRenderer::clearCache() {
  std::lock_guard lock(state_->mutex);
  state_->cache.clear();
  state_->cacheOrder.clear();
}

// True as soon as startEngine has begun, including when the load threw.
bool TexRenderer::typesetterLoaded() const { return state_->engineTried; }

TexRenderer::Statistics TexRenderer::statistics() const {
  std::lock_guard lock(state_->mutex);
  return state_->statistics;
}

}  // namespace tz
