#pragma once

// Private to the text layout: the caches of layouts and of the Qt layouts of
// their pieces.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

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

// The layouts TextLayout::make hands out, found by a hash of their text and
// options. A layout given out is held by whoever asked for it; once the last
// of them lets it go it joins the unused ones, least recently used last, and
// only those are let go. Finding, adding and letting go take constant time
// however many layouts are held. Lives as long as the process: the layouts
// given out report back to it when they are let go.
class MadeLayouts {
 public:
  struct Entry {
    std::size_t key = 0;                   // keyOf the text and options
    std::optional<AttributedString> text;  // when the layout shows another (cut) text
    TextLayoutOptions options;
    std::shared_ptr<const TextLayout> layout;
    std::size_t weight = 0;
    const AttributedString& given() const { return text ? *text : layout->text(); }
  };
  // Of the layouts nothing else holds, at most this many stay, weighing
  // (about what they hold in memory) at most kWeight bytes: enough for the
  // few widths a long text being edited is measured at on each keystroke.
  static constexpr std::size_t kCapacity = 256;
  static constexpr std::size_t kWeight = 32 << 20;

  static MadeLayouts& shared();

  static std::size_t keyOf(const AttributedString& text, const TextLayoutOptions& options);
  // The layout of the text; else null, and `previous` is the recent layout
  // an edit of a long text builds on.
  std::shared_ptr<const TextLayout> find(std::size_t key, const AttributedString& text,
                                         const TextLayoutOptions& options,
                                         std::shared_ptr<const TextLayout>& previous);
  // Keeps a new layout and gives it out.
  std::shared_ptr<const TextLayout> add(Entry entry);
  // Lets go of every layout nothing else holds.
  void releaseUnused();

  // For tests: the entries looked at (compared with a text sought) or let go
  // so far, and the layouts kept that nothing else holds.
  std::uint64_t visited() const { return visited_.load(); }
  std::size_t unusedCount();

 private:
  struct Slot {
    Entry entry;
    std::weak_ptr<const TextLayout> lent;  // what the holders share, while any do
    std::uint64_t lends = 0;               // times given out anew
    bool unused = true;
  };
  using Slots = std::list<Slot>;

  std::shared_ptr<const TextLayout> lend(Slots::iterator slot);
  void giveBack(Slots::iterator slot, std::uint64_t lend);
  void noteRecent(Slots::iterator slot);
  void letGo(Slots::iterator slot);
  void trim();
  std::shared_ptr<const TextLayout> editBase(const AttributedString& text,
                                             const TextLayoutOptions& options) const;

  std::mutex mutex_;
  Slots unused_;  // most recently used first
  Slots lent_;
  std::unordered_multimap<std::size_t, Slots::iterator> index_;
  // The long texts used last, which an edit may build on; newest first.
  std::vector<Slots::iterator> recentLong_;
  std::size_t unusedWeight_ = 0;
  std::atomic<std::uint64_t> visited_{0};
};

}  // namespace tz::detail
