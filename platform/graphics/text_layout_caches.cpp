#include "graphics/detail/text_layout_caches.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "graphics/detail/text_line_maker.h"

namespace tz::detail {
namespace {

// TextLayout::make builds on an earlier layout of texts at least this long.
constexpr std::size_t kReuseMinimum = 8192;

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
  for (std::size_t i = 0; i < 64 && !bytes.empty(); ++i)
    key = key * 31 + static_cast<unsigned char>(bytes[bytes.size() * i / 64]);
  key = key * 31 + static_cast<unsigned char>(bytes.empty() ? 0 : bytes.back());
  return key;
}

std::shared_ptr<const TextLayout> MadeLayouts::find(std::size_t key, const AttributedString& text,
                                                    const TextLayoutOptions& options,
                                                    std::shared_ptr<const TextLayout>& previous) {
  std::lock_guard lock(mutex_);
  for (auto it = cache_.begin(); it != cache_.end(); ++it) {
    if (it->key == key && it->given().length() == text.length() && it->options == options &&
        it->given() == text) {
      cache_.splice(cache_.begin(), cache_, it);
      return cache_.front().layout;
    }
  }
  // An edit of a long text builds on the layout of the text before it:
  // of the recent ones, the one that shares most of its start and end.
  if (text.length() < kReuseMinimum || options.lineLimit > 0) return nullptr;
  const std::string& wanted = text.string();
  std::size_t best = 0;
  int looked = 0;
  for (const Entry& entry : cache_) {
    if (!(entry.options == options) || entry.layout->isTruncated() ||
        entry.layout->text().length() < kReuseMinimum)
      continue;
    const std::string& had = entry.layout->text().string();
    const std::size_t start = commonPrefix(had, wanted);
    const std::size_t end = commonSuffix(had, wanted, std::min(had.size(), wanted.size()) - start);
    if (start + end > best) {
      best = start + end;
      previous = entry.layout;
    }
    if (++looked == 4) break;
  }
  return nullptr;
}

void MadeLayouts::add(Entry entry) {
  std::lock_guard lock(mutex_);
  weight_ += entry.weight;
  cache_.push_front(std::move(entry));
  // Past the count, the least recent layouts nothing else holds go; those
  // still shown stay (dropping them frees nothing, and the next update of a
  // table with more cells than the count asks for them all again).
  for (auto it = cache_.end(); cache_.size() > kCapacity && it != cache_.begin();) {
    --it;
    if (it->layout.use_count() == 1) {
      weight_ -= it->weight;
      it = cache_.erase(it);
    }
  }
  while (weight_ > kWeight && cache_.size() > 1) {
    weight_ -= cache_.back().weight;
    cache_.pop_back();
  }
}

void MadeLayouts::releaseUnused() {
  std::lock_guard lock(mutex_);
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (it->layout.use_count() == 1) {
      weight_ -= it->weight;
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace tz::detail
