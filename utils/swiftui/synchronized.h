#pragma once

#include <utility>

namespace tz {

namespace detail {
// Takes and gives back the recursive lock of the object at `address`; locks
// exist only while someone holds or waits for them.
void enterObjectLock(const void* address);
void exitObjectLock(const void* address);
}  // namespace detail

// Runs `body` holding the recursive lock of `object` and returns its result;
// the lock is given back also when the body throws (the error goes on). A
// thread that holds the lock may enter again.
template <typename F>
decltype(auto) synchronized(const void* object, F&& body) {
  struct Hold {
    const void* address;
    explicit Hold(const void* a) : address(a) { detail::enterObjectLock(address); }
    ~Hold() { detail::exitObjectLock(address); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
  } hold(object);
  return std::forward<F>(body)();
}

}  // namespace tz
