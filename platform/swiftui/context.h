#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <utility>

#include "combine/observable_object.h"
#include "swiftui/detail/storage.h"
#include "swiftui/environment.h"
#include "swiftui/state.h"

namespace tz::ui {

// What a component's body can ask of its place in the tree. Slots are given
// out in call order: a body must ask for its state in the same order every
// time (a slot asked for with another type starts afresh).
class Context {
 public:
  Context(std::uint64_t identity, detail::NodeStorage& storage,
          std::shared_ptr<detail::UpdateSink> sink, const EnvironmentValues& environment)
      : identity_(identity), storage_(storage), sink_(std::move(sink)), environment_(environment) {}

  // State owned by this view's identity, starting at `initial`.
  template <typename T>
  State<T> state(T initial) {
    using Box = typename State<T>::Box;
    auto box = slot<Box>([&] { return std::make_shared<Box>(std::move(initial)); });
    box->sink = sink_;
    box->owner = identity_;
    return State<T>(box);
  }

  // An object made once for this identity by `make` and kept while the
  // identity lives; an observable object is also observed.
  template <typename Make>
  auto stateObject(Make make) -> decltype(make()) {
    using Pointer = decltype(make());
    using T = typename Pointer::element_type;
    auto holder = slot<Pointer>([&] { return std::make_shared<Pointer>(make()); });
    if constexpr (std::is_base_of_v<ObservableObject, T>) observe(*holder);
    return *holder;
  }

  // Evaluates the body again after every objectWillChange of `object`.
  template <typename T>
  std::shared_ptr<T> observe(std::shared_ptr<T> object) {
    static_assert(std::is_base_of_v<ObservableObject, T>, "observe() takes an ObservableObject");
    if (!object) return object;
    const void* key = object.get();
    auto found = storage_.observations.find(key);
    if (found == storage_.observations.end()) {
      std::weak_ptr<detail::UpdateSink> sink = sink_;
      detail::NodeStorage::Observation observation;
      observation.subscription = object->objectWillChange().sink([sink, identity = identity_] {
        if (auto alive = sink.lock()) alive->invalidate(identity);
      });
      found = storage_.observations.emplace(key, std::move(observation)).first;
    }
    found->second.used = true;
    return object;
  }

  const EnvironmentValues& environment() const { return environment_; }

 private:
  template <typename T, typename Make>
  std::shared_ptr<T> slot(Make make) {
    const std::type_index type(typeid(T));
    if (next_ < storage_.stateSlots.size()) {
      auto& existing = storage_.stateSlots[next_];
      if (existing.type == type) {
        ++next_;
        return std::static_pointer_cast<T>(existing.value);
      }
      storage_.stateSlots.erase(storage_.stateSlots.begin() + static_cast<std::ptrdiff_t>(next_),
                                storage_.stateSlots.end());
    }
    std::shared_ptr<T> made = make();
    storage_.stateSlots.push_back({type, made});
    ++next_;
    return made;
  }

  std::uint64_t identity_;
  detail::NodeStorage& storage_;
  std::shared_ptr<detail::UpdateSink> sink_;
  const EnvironmentValues& environment_;
  std::size_t next_ = 0;
};

}  // namespace tz::ui
