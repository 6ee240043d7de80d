#pragma once

#include <atomic>
#include <memory>
#include <utility>

namespace tz {

// Hands out callbacks that do nothing once their owner is gone. An owner
// that is not held by a shared_ptr keeps a WeakFactory as a member (it is
// invalidated when destroyed) or invalidates it early, e.g. on cancel. The
// check is atomic, so the callbacks may be handed to any thread; they are
// meant to run on the owner's own queue.
class WeakFactory {
 public:
  WeakFactory() = default;
  ~WeakFactory() { invalidate(); }
  WeakFactory(const WeakFactory&) = delete;
  WeakFactory& operator=(const WeakFactory&) = delete;

  void invalidate() { alive_->store(false); }
  bool isValid() const { return alive_->load(); }

  // `work` with the same arguments, run only while the factory is valid.
  template <typename Work>
  auto guard(Work work) const {
    return [alive = alive_, work = std::move(work)](auto&&... arguments) mutable {
      if (alive->load()) work(std::forward<decltype(arguments)>(arguments)...);
    };
  }

 private:
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

// For an owner held by a shared_ptr: `work(owner, arguments...)` with the
// owner kept alive for the call, and nothing at all once it is gone. The
// callback never keeps the owner alive by itself.
template <typename Owner, typename Work>
auto guardWeak(const std::shared_ptr<Owner>& owner, Work work) {
  return [weak = std::weak_ptr<Owner>(owner), work = std::move(work)](auto&&... arguments) mutable {
    if (auto strong = weak.lock()) work(*strong, std::forward<decltype(arguments)>(arguments)...);
  };
}

}  // namespace tz
