#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace tz::ui {

namespace detail {

// What a state change tells: the views that read it must be evaluated again.
class UpdateSink {
 public:
  virtual ~UpdateSink() = default;
  // Something changed that needs a new layout; bodies are evaluated only
  // where an ancestor's was.
  virtual void setNeedsUpdate() = 0;
  // The state of the component with this identity changed: its body is
  // evaluated at the next update.
  virtual void invalidate(std::uint64_t identity) = 0;
};

}  // namespace detail

// A two-way reference to a value owned elsewhere (a State, a model's
// property). Copies refer to the same value.
template <typename T>
class Binding {
 public:
  using Getter = std::function<T()>;
  using Setter = std::function<void(T)>;

  Binding(Getter get, Setter set) : get_(std::move(get)), set_(std::move(set)) {}

  // A binding that always reads `value` and ignores writes.
  static Binding constant(T value) {
    return Binding([value] { return value; }, [](T) {});
  }

  T get() const { return get_(); }
  T operator*() const { return get_(); }
  void set(T value) const { set_(std::move(value)); }

  // A binding to a part of the value.
  template <typename U, typename S = T>
  requires std::is_class_v<S> Binding<U> member(U S::*field)
  const {
    auto get = get_;
    auto set = set_;
    return Binding<U>([get, field] { return get().*field; },
                      [get, set, field](U value) {
                        T whole = get();
                        whole.*field = std::move(value);
                        set(std::move(whole));
                      });
  }

 private:
  Getter get_;
  Setter set_;
};

// A value owned by a view's identity: it survives every evaluation of the
// view's body and starts again from its initial value when the identity is
// new. Made by Context::state(). Setting a different value evaluates the
// views again (coalesced on the main queue). Copies share the value.
template <typename T>
class State {
 public:
  struct Box {
    explicit Box(T initial) : value(std::move(initial)) {}
    T value;
    std::weak_ptr<detail::UpdateSink> sink;
    std::uint64_t owner = 0;
  };

  explicit State(std::shared_ptr<Box> box) : box_(std::move(box)) {}

  const T& get() const { return box_->value; }
  const T& operator*() const { return box_->value; }
  const T* operator->() const { return &box_->value; }

  void set(T value) const {
    if constexpr (std::equality_comparable<T>) {
      if (box_->value == value) return;
    }
    box_->value = std::move(value);
    if (auto sink = box_->sink.lock()) sink->invalidate(box_->owner);
  }

  // Changes the value in place and evaluates the views again.
  template <typename F>
  void modify(F&& change) const {
    T copy = box_->value;
    std::forward<F>(change)(copy);
    set(std::move(copy));
  }

  Binding<T> binding() const {
    auto box = box_;
    return Binding<T>([box] { return box->value; },
                      [box](T value) { State(box).set(std::move(value)); });
  }

 private:
  std::shared_ptr<Box> box_;
};

}  // namespace tz::ui
