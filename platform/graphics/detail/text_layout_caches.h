#pragma once

// Private to the text layout: the caches of layouts and of the Qt layouts of
// their pieces.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>

#include "graphics/detail/text_piece.h"
#include "graphics/text_layout.h"

namespace tz::detail {

// The Qt layouts of pieces of long texts, least recently used first; beyond
// kLiveBudget units the oldest are let go.
class LiveLayouts {
 public:
  static LiveLayouts& shared();

  void touch(const std::shared_ptr<const Piece>& piece);
  void forget(const Piece& piece);

 private:
  std::mutex mutex_;
  std::list<std::weak_ptr<const Piece>> order_;
  std::int64_t units_ = 0;
};

// The layouts TextLayout::make hands out, most recently used first.
class MadeLayouts {
 public:
  struct Entry {
    std::size_t key = 0;                   // of the text's length, some of its bytes and the width
    std::optional<AttributedString> text;  // when the layout shows another (cut) text
    TextLayoutOptions options;
    std::shared_ptr<const TextLayout> layout;
    std::size_t weight = 0;
    const AttributedString& given() const { return text ? *text : layout->text(); }
  };
  // At most this many layouts besides those held elsewhere (shown), while
  // all weigh (about what they hold in memory) less than kWeight bytes:
  // enough for the few widths a long text being edited is measured at on
  // each keystroke, and a table's cells are found again by the next update.
  static constexpr std::size_t kCapacity = 256;
  static constexpr std::size_t kWeight = 32 << 20;

  static MadeLayouts& shared();

  // Entries whose key differs are passed over without reading their texts.
  static std::size_t keyOf(const AttributedString& text, const TextLayoutOptions& options);
  // The layout of the text, most recent from now on; else null, and
  // `previous` is the recent layout an edit of a long text builds on.
  std::shared_ptr<const TextLayout> find(std::size_t key, const AttributedString& text,
                                         const TextLayoutOptions& options,
                                         std::shared_ptr<const TextLayout>& previous);
  void add(Entry entry);
  void releaseUnused();

 private:
  std::mutex mutex_;
  std::list<Entry> cache_;
  std::size_t weight_ = 0;
};

}  // namespace tz::detail
