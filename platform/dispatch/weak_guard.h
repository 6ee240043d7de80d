#pragma once

#include <atomic>
#include <memory>
#include <type_traits>
#include <utility>

#include "dispatch/main_queue.h"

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

// An object that may be held by a shared_ptr and can say so itself.
template <typename Owner>
concept SharedFromThis = requires(Owner& owner) {
  owner.weak_from_this();
};

// A weak reference to `owner`, typed as the owner itself (not the base that
// shares it); empty when no shared_ptr holds it, e.g. while it is being
// destroyed. For back references such as a parent link.
template <SharedFromThis Owner>
std::weak_ptr<Owner> weakOf(Owner& owner) {
  if (auto shared = owner.weak_from_this().lock()) return std::shared_ptr<Owner>(shared, &owner);
  return {};
}

// For an owner known by a weak reference: `work(owner, arguments...)` with
// the owner kept alive for the call, and nothing at all once it is gone (a
// work that returns a value then gives a value-initialized one: false, 0,
// empty). The callback never keeps the owner alive by itself.
template <typename Owner, typename Work>
auto guardWeak(std::weak_ptr<Owner> owner, Work work) {
  return [weak = std::move(owner), work = std::move(work)](auto&&... arguments) mutable {
    using Result =
        decltype(work(std::declval<Owner&>(), std::forward<decltype(arguments)>(arguments)...));
    auto strong = weak.lock();
    if constexpr (std::is_void_v<Result>) {
      if (strong) work(*strong, std::forward<decltype(arguments)>(arguments)...);
    } else {
      if (!strong) return Result{};
      return work(*strong, std::forward<decltype(arguments)>(arguments)...);
    }
  };
}

// The same for an owner held by a shared_ptr.
template <typename Owner, typename Work>
auto guardWeak(const std::shared_ptr<Owner>& owner, Work work) {
  return guardWeak(std::weak_ptr<Owner>(owner), std::move(work));
}

// The same for an object that shares itself, e.g. `guardWeak(*this, ...)`
// in a member function. A callback made while no shared_ptr holds the
// object never runs.
template <SharedFromThis Owner, typename Work>
auto guardWeak(Owner& owner, Work work) {
  return guardWeak(weakOf(owner), std::move(work));
}

// Like guardWeak, but every call posts the work to the main queue with
// copies of its arguments, and the owner is looked up only when it runs
// there. For callbacks that arrive on other threads.
template <typename OwnerReference, typename Work>
auto guardWeakOnMain(OwnerReference&& owner, Work work) {
  return [guarded = guardWeak(std::forward<OwnerReference>(owner), std::move(work))](
             auto&&... arguments) {
    MainQueue::shared().async(
        [guarded, ... values = std::decay_t<decltype(arguments)>(std::forward<decltype(arguments)>(
                      arguments))]() mutable { guarded(std::move(values)...); });
  };
}

}  // namespace tz
