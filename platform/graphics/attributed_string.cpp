/*
 * Holds UTF-8 text with a sorted list of attribute runs that cover it end to end without gaps.
 * Ranges from callers are clamped to the text and snapped to character boundaries by the two
 * helpers. setAttributes() cuts overlapping runs and then re-merges neighbours with equal
 * attributes. append() shifts the other string's runs and joins only at the seam.
 */
#include "graphics/attributed_string.h"

#include <algorithm>

#include "graphics/utf8.h"

namespace tz {
namespace {

// UTF-8 continuation bytes have the form 10xxxxxx.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Moves an offset back to the first byte of its character; offsets at or past the end become the
// text size. Example: "é" is C3 A9, so offset 1 gives 0.
std::size_t snapBack(const std::string& text, std::size_t offset) {
  offset = std::min(offset, text.size());
  while (offset > 0 && offset < text.size() && isContinuationByte(text[offset])) --offset;
  return offset;
}

// Moves an offset to the start of the next character: in "é", offset 1 gives 2.
std::size_t snapForward(const std::string& text, std::size_t offset) {
  offset = std::min(offset, text.size());
  while (offset < text.size() && isContinuationByte(text[offset])) ++offset;
  return offset;
}

}  // namespace

AttributedString::AttributedString(std::string text, TextAttributes attributes)
    : text_(utf8::isValid(text) ? std::move(text) : utf8::repaired(text)) {
  // Empty text gets no runs, which keeps the no-gaps rule trivially.
  if (!text_.empty()) runs_.push_back({0, text_.size(), std::move(attributes)});
}

AttributedString AttributedString::withAttachment(TextAttachment attachment,
                                                  TextAttributes attributes) {
  attributes.attachment = std::move(attachment);
  return AttributedString(kAttachmentCharacter, std::move(attributes));
}

AttributedString AttributedString::substring(std::size_t location, std::size_t length) const {
  const std::size_t start = snapBack(text_, location);
  // Comparing `length` to the remaining bytes avoids computing `location + length`, which could
  // wrap for a huge length such as SIZE_MAX. Both ends snap back, so a character cut by the end is
  // left out.
  const std::size_t end =
      snapBack(text_, length > text_.size() - std::min(location, text_.size()) ? text_.size()
                                                                               : location + length);
  AttributedString result;
  if (start >= end) return result;
  result.text_ = text_.substr(start, end - start);
  for (const Run& run : runs_) {
    const std::size_t from = std::max(run.location, start);
    const std::size_t to = std::min(run.location + run.length, end);
    // Runs are clipped to [start, end) and shifted so that the substring starts at 0.
    if (from < to) result.runs_.push_back({from - start, to - from, run.attributes});
  }
  return result;
}

TextAttributes AttributedString::attributesAt(std::size_t location) const {
  for (const Run& run : runs_) {
    if (location >= run.location && location < run.location + run.length) return run.attributes;
  }
  return {};
}

void AttributedString::setAttributes(const TextAttributes& attributes, std::size_t location,
                                     std::size_t length) {
  const std::size_t start = snapBack(text_, location);
  // The end snaps forward, so the range grows outward. In "é", location 1 and length 1 give start
  // 0 and end 2.
  const std::size_t end = snapForward(
      text_,
      length > text_.size() - std::min(location, text_.size()) ? text_.size() : location + length);
  if (start >= end) return;
  std::vector<Run> updated;
  for (const Run& run : runs_) {
    const std::size_t runEnd = run.location + run.length;
    if (runEnd <= start || run.location >= end) {
      updated.push_back(run);
      continue;
    }
    // A run overlapping the range keeps only its parts before `start` and after `end`.
    if (run.location < start)
      updated.push_back({run.location, start - run.location, run.attributes});
    if (runEnd > end) updated.push_back({end, runEnd - end, run.attributes});
  }
  updated.push_back({start, end - start, attributes});
  // The new run was added last, so sorting restores location order before merging.
  std::sort(updated.begin(), updated.end(),
            [](const Run& a, const Run& b) { return a.location < b.location; });
  runs_ = std::move(updated);
  mergeRuns();
}

void AttributedString::append(const AttributedString& other) {
  const std::size_t offset = text_.size();
  // Both texts are valid UTF-8, so their concatenation is too.
  text_ += other.text_;
  // Both run lists are merged already: only the seam can join, so appending
  // many pieces one by one stays linear.
  for (const Run& run : other.runs_) {
    if (run.length == 0) continue;
    if (!runs_.empty() && runs_.back().attributes == run.attributes &&
        runs_.back().location + runs_.back().length == run.location + offset) {
      runs_.back().length += run.length;
    } else {
      runs_.push_back({run.location + offset, run.length, run.attributes});
    }
  }
}

void AttributedString::mergeRuns() {
  std::vector<Run> merged;
  for (const Run& run : runs_) {
    // Zero-length runs are dropped. Adjacent runs with equal attributes become one.
    if (run.length == 0) continue;
    if (!merged.empty() && merged.back().attributes == run.attributes &&
        merged.back().location + merged.back().length == run.location) {
      merged.back().length += run.length;
    } else {
      merged.push_back(run);
    }
  }
  runs_ = std::move(merged);
}

}  // namespace tz
