#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "foundation/error.h"

namespace tz {

// Receives the errors of soft assertions. Must accept calls from any thread.
class ErrorTracker {
 public:
  virtual ~ErrorTracker() = default;
  virtual void logError(const Error& error) = 0;
};

// The process-wide tracker slot. Empty at start; reads and writes are safe
// from any thread.
class ErrorTrackerSlot {
 public:
  constexpr ErrorTrackerSlot() = default;
  ErrorTrackerSlot(const ErrorTrackerSlot&) = delete;
  ErrorTrackerSlot& operator=(const ErrorTrackerSlot&) = delete;

  std::shared_ptr<ErrorTracker> get() const;
  void set(std::shared_ptr<ErrorTracker> tracker);
  ErrorTrackerSlot& operator=(std::shared_ptr<ErrorTracker> tracker) {
    set(std::move(tracker));
    return *this;
  }
  explicit operator bool() const { return get() != nullptr; }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<ErrorTracker> tracker_;
};

extern ErrorTrackerSlot errorTracker;

// A text given lazily: a plain text, or a function that makes it (run only
// when the text is needed). A default LazyText, or one made from nullopt, is
// absent.
class LazyText {
 public:
  LazyText() = default;
  LazyText(std::nullopt_t) {}
  LazyText(const char* text) : make_([s = std::string(text)] { return s; }) {}
  LazyText(std::string text) : make_([s = std::move(text)] { return s; }) {}
  LazyText(std::string_view text) : make_([s = std::string(text)] { return s; }) {}
  LazyText(std::optional<std::string> text) {
    if (text) make_ = [s = std::move(*text)] { return std::optional<std::string>(s); };
  }
  template <typename F>
  requires std::invocable<F&> &&
      std::convertible_to<std::invoke_result_t<F&>, std::optional<std::string>>
      LazyText(F make)
      : make_([f = std::move(make)]() mutable -> std::optional<std::string> { return f(); }) {}

  // Runs the maker; nothing when the text is absent.
  std::optional<std::string> evaluate() const { return make_ ? make_() : std::nullopt; }

 private:
  std::function<std::optional<std::string>()> make_;
};

// The message with every word capitalized: first letter upper case, the rest
// lower case; words are separated by spaces, tabs and line ends.
std::string capitalizedWords(std::string_view text);

// The error a soft assertion reports: domain "[Assertion]: " + capitalized
// message, code 1, user info "message" (detail, else the domain), "file", "line".
Error softAssertionError(std::string_view message, const std::optional<std::string>& detail,
                         std::string_view file, std::uint_least32_t line);

// Reports the error above to the tracker (when one is installed) and returns.
void softAssertionFailure(const LazyText& message, const LazyText& detail, std::string_view file,
                          std::uint_least32_t line);
void softAssertionFailure(const LazyText& message, const LazyText& detail = {},
                          std::source_location where = std::source_location::current());

// Reports as softAssertionFailure when the condition is false; a true
// condition evaluates neither message nor detail.
void softAssert(bool condition, const LazyText& message, const LazyText& detail,
                std::string_view file, std::uint_least32_t line);
void softAssert(bool condition, const LazyText& message, const LazyText& detail = {},
                std::source_location where = std::source_location::current());

// Runs the body; an exception it throws is reported (message, else "error
// caught"; detail = the error's localized description) and not passed on.
void softTry(const LazyText& message, std::string_view file, std::uint_least32_t line,
             const std::function<void()>& body);
void softTry(const LazyText& message, const std::function<void()>& body,
             std::source_location where = std::source_location::current());
void softTry(const std::function<void()>& body,
             std::source_location where = std::source_location::current());

}  // namespace tz
