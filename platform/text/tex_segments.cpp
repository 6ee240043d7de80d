/*
 * Splits text into plain-text and formula segments in a single left-to-right pass of Segmenter. At
 * each position, run tries the "\$" escape and the multi-character openers before a lone "$". A
 * found formula first flushes the plain text gathered so far, and an opener that cannot close is
 * added to the plain text as it stands. Two memos keep the scan from searching the same tail again
 * and again: missing_ holds closers already proven absent, and noCloserBefore_ marks where a
 * single "$" cannot find a closer.
 */
#include "text/tex_segments.h"

#include <cctype>
#include <set>

namespace tz {
namespace {

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

bool isBlank(std::string_view text) {
  for (char c : text) {
    if (!isSpace(c)) return false;
  }
  return true;
}

// The position of `closer` at or after `from`, skipping backslash escapes.
std::size_t findCloser(std::string_view text, std::size_t from, std::string_view closer) {
  for (std::size_t k = from; k < text.size(); ++k) {
    if (text.substr(k, closer.size()) == closer) return k;
    // A backslash skips the next character, so "\$$" cannot close "$$". The skip is off when the
    // closer itself starts with a backslash, as "\]" does, so that closer can still match.
    if (text[k] == '\\' && closer.front() != '\\') ++k;
  }
  return std::string_view::npos;
}

// The closing "$" of an inline formula opened at `open`, or npos.
std::size_t findInlineDollarCloser(std::string_view text, std::size_t open) {
  for (std::size_t k = open + 1; k < text.size(); ++k) {
    const char c = text[k];
    if (c == '\\') {
      // An escaped character, such as "\$", is skipped and cannot close the formula.
      ++k;
    } else if (c == '\n' && k + 1 < text.size() && text[k + 1] == '\n') {
      return std::string_view::npos;
    } else if (c == '$' && k > open + 1 && !isSpace(text[k - 1]) &&
               !(k + 1 < text.size() && isDigit(text[k + 1]))) {
      return k;
    }
  }
  return std::string_view::npos;
}

class Segmenter {
 public:
  explicit Segmenter(std::string_view text) : text_(text) {}

  std::vector<TexSegment> run() {
    while (i_ < text_.size()) {
      // The escape is tested first, so "\$" never reaches the dollar cases below.
      if (startsWith("\\$")) {
        plain_ += '$';
        i_ += 2;
      } else if (startsWith("$$")) {
        delimited("$$", "$$", TexSegmentKind::displayMath);
      } else if (startsWith("\\[")) {
        delimited("\\[", "\\]", TexSegmentKind::displayMath);
      } else if (startsWith("\\(")) {
        delimited("\\(", "\\)", TexSegmentKind::inlineMath);
      } else if (startsWith("\\begin{equation}")) {
        environment("\\begin{equation}", "\\end{equation}");
      } else if (startsWith("\\begin{equation*}")) {
        environment("\\begin{equation*}", "\\end{equation*}");
      } else if (text_[i_] == '$') {
        singleDollar();
      } else {
        plain_ += text_[i_++];
      }
    }
    flushPlain();
    return std::move(segments_);
  }

 private:
  bool startsWith(std::string_view prefix) const {
    return text_.substr(i_, prefix.size()) == prefix;
  }

  void flushPlain() {
    if (plain_.empty()) return;
    segments_.push_back(TexSegment{TexSegmentKind::text, std::move(plain_)});
    plain_.clear();
  }

  void formula(TexSegmentKind kind, std::string_view content) {
    flushPlain();
    segments_.push_back(TexSegment{kind, std::string(content)});
  }

  // Once a closer is missing after some point it is missing after every
  // later one, so each is searched for at most once without success.
  std::size_t find(std::string_view close, std::size_t from, bool escapes) {
    // Once a closer is known to be absent, the search is skipped and the opener falls through to
    // plain text.
    if (missing_.count(close)) return std::string_view::npos;
    const std::size_t end = escapes ? findCloser(text_, from, close) : text_.find(close, from);
    if (end == std::string_view::npos) missing_.insert(close);
    return end;
  }

  void delimited(std::string_view open, std::string_view close, TexSegmentKind kind) {
    const std::size_t start = i_ + open.size();
    const std::size_t end = find(close, start, true);
    // An unclosed or blank formula, such as "$$ $$", leaves its opener as text. Scanning resumes
    // just after the opener, so its would-be closer is tried again as an opener.
    if (end == std::string_view::npos || isBlank(text_.substr(start, end - start))) {
      plain_ += open;
      i_ = start;
      return;
    }
    formula(kind, text_.substr(start, end - start));
    i_ = end + close.size();
  }

  void environment(std::string_view open, std::string_view close) {
    // Environment ends are found without escape skipping, unlike the delimiters above.
    const std::size_t end = find(close, i_ + open.size(), false);
    if (end == std::string_view::npos) {
      plain_ += open;
      i_ += open.size();
      return;
    }
    // The segment runs from "\begin" through the end of "\end{...}", delimiters included.
    formula(TexSegmentKind::displayMath, text_.substr(i_, end + close.size() - i_));
    i_ = end + close.size();
  }

  void singleDollar() {
    // A "$" opens only before a non-space and at or after noCloserBefore_; a "$" at the end of the
    // text never opens.
    const bool opens = i_ + 1 < text_.size() && !isSpace(text_[i_ + 1]) && i_ >= noCloserBefore_;
    const std::size_t end = opens ? findInlineDollarCloser(text_, i_) : std::string_view::npos;
    if (opens && end == std::string_view::npos) {
      // No later opener before the same stop can close either.
      const std::size_t blank = text_.find("\n\n", i_);
      // Every "$" before the next blank line, or before the end of the text, is now treated as
      // text without searching.
      noCloserBefore_ = blank == std::string_view::npos ? text_.size() : blank;
    }
    if (end == std::string_view::npos) {
      plain_ += '$';
      ++i_;
      return;
    }
    formula(TexSegmentKind::inlineMath, text_.substr(i_ + 1, end - i_ - 1));
    i_ = end + 1;
  }

  std::string_view text_;
  std::size_t i_ = 0;
  std::string plain_;
  std::vector<TexSegment> segments_;
  // Views of the string literals that run passes in, so they stay valid for the whole pass.
  std::set<std::string_view> missing_;
  // Offsets before this cannot open a single-dollar formula; it starts at 0, where no range is
  // known.
  std::size_t noCloserBefore_ = 0;
};

}  // namespace

std::vector<TexSegment> segmentTex(std::string_view text) { return Segmenter(text).run(); }

}  // namespace tz
