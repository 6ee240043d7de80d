#include "graphics/detail/text_layout_caches.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "graphics/detail/text_line_maker.h"

namespace tz::detail {
namespace {

// TextLayout::make builds on an earlier layout of texts at least this long:
// of the kRecentLong long texts used last, the first kEditBases laid out
// with the same options.
constexpr std::size_t kReuseMinimum = 8192;
constexpr std::size_t kRecentLong = 8;
constexpr int kEditBases = 4;
// Texts up to this long are found by a hash of all their bytes; longer ones
// by their length and some of their bytes (an equal text is compared whole).
constexpr std::size_t kWholeKeyBytes = 4096;

}  // namespace

LiveLayouts& LiveLayouts::shared() {
  static auto* layouts = new LiveLayouts;
  return *layouts;
}

void LiveLayouts::touch(const std::shared_ptr<const Piece>& piece) {
  std::vector<std::weak_ptr<const Piece>> victims;
  {
    std::lock_guard lock(mutex_);
    if (piece->listed) {
      order_.splice(order_.end(), order_, piece->entry);
    } else {
      piece->entry = order_.insert(order_.end(), piece);
      piece->listed = true;
      units_ += piece->length;
    }
    while (units_ > kLiveBudget && order_.size() > 1) {
      std::weak_ptr<const Piece> oldest = std::move(order_.front());
      order_.pop_front();
      if (auto alive = oldest.lock()) {
        alive->listed = false;
        units_ -= alive->length;
        victims.push_back(alive);
      }
    }
  }
  for (const auto& victim : victims) {
    if (auto alive = victim.lock()) {
      std::lock_guard lock(alive->mutex);
      alive->dropLive();
    }
  }
}

void LiveLayouts::forget(const Piece& piece) {
  std::lock_guard lock(mutex_);
  if (!piece.listed) return;
  units_ -= piece.length;
  order_.erase(piece.entry);
  piece.listed = false;
}

Piece::~Piece() {
  if (evictable) LiveLayouts::shared().forget(*this);
  dropLive();
}

MadeLayouts& MadeLayouts::shared() {
  static auto* layouts = new MadeLayouts;
  return *layouts;
}

std::size_t MadeLayouts::keyOf(const AttributedString& text, const TextLayoutOptions& options) {
  const std::string& bytes = text.string();
  std::size_t key = std::hash<double>{}(options.width) ^ (bytes.size() * 0x9e3779b97f4a7c15ull) ^
                    static_cast<std::size_t>(options.lineLimit);
  // Short texts (a table's cells) by all their bytes, longer ones by some.
  if (bytes.size() <= kWholeKeyBytes) return key ^ std::hash<std::string_view>{}(bytes);
  for (std::size_t i = 0; i < 64; ++i)
    key = key * 31 + static_cast<unsigned char>(bytes[bytes.size() * i / 64]);
  return key * 31 + static_cast<unsigned char>(bytes.back());
}

std::shared_ptr<const TextLayout> MadeLayouts::find(std::size_t key, const AttributedString& text,
                                                    const TextLayoutOptions& options,
                                                    std::shared_ptr<const TextLayout>& previous) {
  std::lock_guard lock(mutex_);
  const auto [first, last] = index_.equal_range(key);
  for (auto it = first; it != last; ++it) {
    ++visited_;
    const Entry& entry = it->second->entry;
    if (entry.given().length() == text.length() && entry.options == options &&
        entry.given() == text) {
      const Slots::iterator slot = it->second;
      noteRecent(slot);
      return lend(slot);
    }
  }
  if (text.length() >= kReuseMinimum && options.lineLimit == 0) previous = editBase(text, options);
  return nullptr;
}

// An edit of a long text builds on the layout of the text before it: of the
// recent ones, the one that shares most of its start and end.
std::shared_ptr<const TextLayout> MadeLayouts::editBase(const AttributedString& text,
                                                        const TextLayoutOptions& options) const {
  const std::string& wanted = text.string();
  std::shared_ptr<const TextLayout> base;
  std::size_t best = 0;
  int looked = 0;
  for (const Slots::iterator& slot : recentLong_) {
    const Entry& entry = slot->entry;
    if (!(entry.options == options) || entry.layout->isTruncated()) continue;
    const std::string& had = entry.layout->text().string();
    const std::size_t start = commonPrefix(had, wanted);
    const std::size_t end = commonSuffix(had, wanted, std::min(had.size(), wanted.size()) - start);
    if (start + end > best) {
      best = start + end;
      base = entry.layout;
    }
    if (++looked == kEditBases) break;
  }
  return base;
}

std::shared_ptr<const TextLayout> MadeLayouts::add(Entry entry) {
  std::lock_guard lock(mutex_);
  const std::size_t key = entry.key;
  lent_.push_front(Slot{std::move(entry), {}, 0, false});
  const Slots::iterator slot = lent_.begin();
  index_.emplace(key, slot);
  noteRecent(slot);
  std::shared_ptr<const TextLayout> layout = lend(slot);
  trim();
  return layout;
}

// Gives the slot's layout to one more holder; the first takes it out of
// the unused ones. The last holder to let it go gives it back.
std::shared_ptr<const TextLayout> MadeLayouts::lend(Slots::iterator slot) {
  if (auto held = slot->lent.lock()) return held;
  if (slot->unused) {
    lent_.splice(lent_.begin(), unused_, slot);
    unusedWeight_ -= slot->entry.weight;
    slot->unused = false;
  }
  const std::uint64_t number = ++slot->lends;
  std::shared_ptr<const TextLayout> handle(
      slot->entry.layout.get(),
      [this, slot, number](const TextLayout*) { giveBack(slot, number); });
  slot->lent = handle;
  return handle;
}

void MadeLayouts::giveBack(Slots::iterator slot, std::uint64_t lend) {
  std::lock_guard lock(mutex_);
  // Lent again since its holders let it go: the new ones hold it.
  if (slot->lends != lend || slot->unused) return;
  unused_.splice(unused_.begin(), lent_, slot);
  unusedWeight_ += slot->entry.weight;
  slot->unused = true;
  trim();
}

void MadeLayouts::noteRecent(Slots::iterator slot) {
  const Entry& entry = slot->entry;
  if (entry.text || entry.options.lineLimit > 0 || entry.layout->text().length() < kReuseMinimum)
    return;
  std::erase(recentLong_, slot);
  recentLong_.insert(recentLong_.begin(), slot);
  if (recentLong_.size() > kRecentLong) recentLong_.pop_back();
}

// Past the count or the weight, the least recently used of the unused go
// (the newest stays, however much it weighs).
void MadeLayouts::trim() {
  while (unused_.size() > kCapacity || (unusedWeight_ > kWeight && unused_.size() > 1))
    letGo(std::prev(unused_.end()));
}

void MadeLayouts::letGo(Slots::iterator slot) {
  ++visited_;
  const auto [first, last] = index_.equal_range(slot->entry.key);
  for (auto it = first; it != last; ++it) {
    if (it->second == slot) {
      index_.erase(it);
      break;
    }
  }
  std::erase(recentLong_, slot);
  unusedWeight_ -= slot->entry.weight;
  unused_.erase(slot);
}

std::size_t MadeLayouts::unusedCount() {
  std::lock_guard lock(mutex_);
  return unused_.size();
}

void MadeLayouts::releaseUnused() {
  std::lock_guard lock(mutex_);
  while (!unused_.empty()) letGo(std::prev(unused_.end()));
}

}  // namespace tz::detail
