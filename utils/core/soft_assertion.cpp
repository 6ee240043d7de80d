/*
 * Implements the soft-assertion reporting path and the process-wide tracker slot. Each entry point
 * ends in softAssertionFailure, which evaluates the lazy texts, builds an Error through
 * softAssertionError and passes it to whatever tracker the slot holds at that moment.
 * capitalizedWords turns the message into the error domain. It changes case by ASCII arithmetic
 * or, past ASCII, through a C.UTF-8 locale.
 */
#include "utils/core/soft_assertion.h"

#include <locale.h>

#include <clocale>
#include <cwctype>

#include "utils/core/characters.h"

namespace tz {

ErrorTrackerSlot errorTracker;

std::shared_ptr<ErrorTracker> ErrorTrackerSlot::get() const {
  std::lock_guard lock(mutex_);
  return tracker_;
}

void ErrorTrackerSlot::set(std::shared_ptr<ErrorTracker> tracker) {
  std::lock_guard lock(mutex_);
  tracker_ = std::move(tracker);
}

namespace {

// A UTF-8 locale for case mapping beyond ASCII; null when the system has none.
locale_t utf8Locale() {
  static const locale_t locale = [] {
    // Built once, at the first non-ASCII character; a system without this locale yields null, and
    // later calls keep getting null.
    locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return made;
  }();
  return locale;
}

char32_t changeCase(char32_t code, bool upper) {
  // ASCII letters change by arithmetic, so 'q' with upper set becomes 'Q' even when no UTF-8
  // locale exists.
  if (code < 0x80) {
    if (upper && code >= 'a' && code <= 'z') return code - 'a' + 'A';
    if (!upper && code >= 'A' && code <= 'Z') return code - 'A' + 'a';
    return code;
  }
  locale_t locale = utf8Locale();
  if (locale == static_cast<locale_t>(nullptr)) return code;
  const auto wide = static_cast<wint_t>(code);
  return static_cast<char32_t>(upper ? towupper_l(wide, locale) : towlower_l(wide, locale));
}

bool isWordSeparator(char32_t code) {
  return code == U' ' || code == U'\t' || code == U'\n' || code == U'\r' || code == U'\u2028' ||
         code == U'\u2029';
}

}  // namespace

std::string capitalizedWords(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool atWordStart = true;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    // decodeCodePoint moves i past the decoded sequence, so start to i spans its bytes.
    const char32_t code = decodeCodePoint(text, i);
    if (code == 0xFFFD) {  // kept byte for byte, also when not valid UTF-8
      out.append(text.substr(start, i - start));
      atWordStart = false;
      continue;
    }
    if (isWordSeparator(code)) {
      appendCodePoint(out, code);
      atWordStart = true;
      continue;
    }
    // Only a word's first character is upper-cased and the rest lowered: "hELLO\twORLD" becomes
    // "Hello\tWorld".
    appendCodePoint(out, changeCase(code, atWordStart));
    atWordStart = false;
  }
  return out;
}

Error softAssertionError(std::string_view message, const std::optional<std::string>& detail,
                         std::string_view file, std::uint_least32_t line) {
  // A message "disk full" gives the domain "[Assertion]: Disk Full".
  std::string domain = "[Assertion]: " + capitalizedWords(message);
  Error::UserInfo info;
  info["message"] = detail ? *detail : domain;
  info["file"] = std::string(file);
  info["line"] = std::to_string(line);
  return Error(std::move(domain), 1, std::move(info));
}

void softAssertionFailure(const LazyText& message, const LazyText& detail, std::string_view file,
                          std::uint_least32_t line) {
  // An absent message still reports, with the bare domain "[Assertion]: ".
  const std::string text = message.evaluate().value_or("");
  const Error error = softAssertionError(text, detail.evaluate(), file, line);
  // The tracker is read once; with none installed the error is dropped.
  if (auto tracker = errorTracker.get()) tracker->logError(error);
}

void softAssertionFailure(const LazyText& message, const LazyText& detail,
                          std::source_location where) {
  softAssertionFailure(message, detail, where.file_name(), where.line());
}

void softAssert(bool condition, const LazyText& message, const LazyText& detail,
                std::string_view file, std::uint_least32_t line) {
  if (condition) return;
  softAssertionFailure(message, detail, file, line);
}

void softAssert(bool condition, const LazyText& message, const LazyText& detail,
                std::source_location where) {
  softAssert(condition, message, detail, where.file_name(), where.line());
}

void softTry(const LazyText& message, std::string_view file, std::uint_least32_t line,
             const std::function<void()>& body) {
  std::optional<std::string> description;
  try {
    body();
    return;
  } catch (const std::exception& e) {
    description = describe(e);
  } catch (...) {
    description = "unknown error";
  }
  const auto text = message.evaluate();
  // Both catch branches set description before this point, and a body that returns normally leaves
  // at the return above; with no message the domain becomes "[Assertion]: Error Caught".
  softAssertionFailure(text.value_or("error caught"), *description, file, line);
}

void softTry(const LazyText& message, const std::function<void()>& body,
             std::source_location where) {
  softTry(message, where.file_name(), where.line(), body);
}

void softTry(const std::function<void()>& body, std::source_location where) {
  softTry(LazyText(), where.file_name(), where.line(), body);
}

}  // namespace tz
