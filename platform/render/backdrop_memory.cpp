/*
 * Keeps a copy of the pixels beneath each backdrop blur of a kept picture between passes, and
 * works out where a change beneath must be drawn again. beginPass records what the pass draws anew
 * and resets the per-pass count of blurs met. blurredPart matches each blur to its kept copy by
 * area, radius and occurrence. It merges the fresh layer pixels into that copy, blurs the wanted
 * part from it, and adds to toRedraw_ whatever the change reaches outside what was drawn.
 * takeToRedraw hands out that region and empties it.
 */
#include "render/detail/backdrop_memory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "render/detail/canvas.h"

namespace tz::render_support {
namespace {

QRect grownBy(const QRect& rect, int by) { return rect.adjusted(-by, -by, by, by); }

// Copies `rect` (pixels of the picture) from the layer into the kept
// pixels; the bounding box of the pixels that differed.
QRect copyFresh(const QImage& layer, const QPoint& origin, QImage& kept, const QPoint& keptOrigin,
                const QRect& rect) {
  // The bounds start inverted, so a rect with no differing row yields an empty rect at the end.
  int minX = rect.right() + 1, maxX = rect.left() - 1, minY = rect.bottom() + 1,
      maxY = rect.top() - 1;
  const std::size_t width = static_cast<std::size_t>(rect.width());
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    const auto* from = reinterpret_cast<const std::uint32_t*>(layer.constScanLine(y - origin.y())) +
                       (rect.left() - origin.x());
    auto* to = reinterpret_cast<std::uint32_t*>(kept.scanLine(y - keptOrigin.y())) +
               (rect.left() - keptOrigin.x());
    // Rows that are already equal are skipped; in any other row both scans below stop, since at
    // least one pixel differs.
    if (std::memcmp(from, to, width * sizeof(std::uint32_t)) == 0) continue;
    int first = 0;
    while (from[first] == to[first]) ++first;
    int last = static_cast<int>(width) - 1;
    while (from[last] == to[last]) --last;
    minX = std::min(minX, rect.left() + first);
    maxX = std::max(maxX, rect.left() + last);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
    std::memcpy(to, from, width * sizeof(std::uint32_t));
  }
  if (maxX < minX) return {};
  return QRect(QPoint(minX, minY), QPoint(maxX, maxY));
}

}  // namespace

void BackdropMemory::beginPass(const QRect& fresh, const QRegion& drawn) {
  fresh_ = fresh;
  drawn_ = drawn;
  seen_.clear();
}

BackdropMemory::Beneath& BackdropMemory::beneath(const QRect& area, double radius) {
  const std::pair<QRect, double> key{area, radius};
  // Two blurs of the same area and radius in one pass keep separate copies: the second one met
  // gets occurrence 1.
  const auto occurrence = static_cast<int>(std::count(seen_.begin(), seen_.end(), key));
  seen_.push_back(key);
  for (Beneath& kept : blurs_) {
    if (kept.area == area && kept.radius == radius && kept.occurrence == occurrence) return kept;
  }
  // A new copy starts transparent and with nothing known, so all of its fresh pixels count as
  // changed.
  Beneath made{area, radius, occurrence, makeCanvas(area.width(), area.height()), {}};
  blurs_.push_back(std::move(made));
  return blurs_.back();
}

QImage BackdropMemory::blurredPart(const QImage& layer, const QPoint& origin, const QRect& area,
                                   const QRect& part, double radius, QRect* read) {
  if (read != nullptr) *read = {};
  if (area.isEmpty()) return {};
  Beneath& kept = beneath(area, radius);
  // What this pass drew anew beneath the blur replaces what was kept; pixels
  // never read before count as changed.
  const QRect fresh = fresh_.intersected(layer.rect().translated(origin)).intersected(area);
  QRegion changed;
  if (!fresh.isEmpty()) {
    // Fresh pixels never read before count as changed even when equal, plus the box of pixels that
    // actually differed.
    changed = QRegion(fresh).subtracted(kept.known);
    changed += copyFresh(layer, origin, kept.pixels, area.topLeft(), fresh);
    kept.known += fresh;
  }
  const QRect wanted = part.intersected(area);
  const int reach = backdropBlurReach(radius);
  const QRect needed = grownBy(wanted, reach).intersected(area);
  // If the blur of `wanted` needs pixels that were never kept, the kept copy cannot serve it.
  if (!wanted.isEmpty() && !QRegion(needed).subtracted(kept.known).isEmpty()) {
    // Read from pixels never kept: the whole blur is drawn again.
    toRedraw_ += area;
  }
  for (const QRect& rect : changed) {
    // A change spreads as far as the blur reaches. For example, columns 10..12 with reach 7 mark
    // 3..19, clipped to the area, minus what this pass drew.
    toRedraw_ += QRegion(grownBy(rect, reach).intersected(area)).subtracted(drawn_);
  }
  if (wanted.isEmpty()) return {};
  QImage blurred = backdropBlurPart(kept.pixels, kept.pixels.rect(),
                                    wanted.translated(-area.topLeft()), radius, read);
  // The read rect comes back in area-local coordinates.
  if (read != nullptr) *read = read->translated(area.topLeft());
  return blurred;
}

void BackdropMemory::readOnLayer(const QRect& area, const QRect& needed) {
  if (!needed.isEmpty() && !fresh_.contains(needed)) toRedraw_ += area;
}

QRegion BackdropMemory::takeToRedraw() {
  QRegion out;
  // Swapping leaves toRedraw_ empty for the next passes.
  std::swap(out, toRedraw_);
  return out;
}

void BackdropMemory::keepMeeting(const std::vector<QRect>& areas) {
  // With an empty `areas`, every kept copy is dropped.
  std::erase_if(blurs_, [&](const Beneath& kept) {
    return std::none_of(areas.begin(), areas.end(),
                        [&](const QRect& area) { return area.intersects(kept.area); });
  });
}

void BackdropMemory::clear() {
  blurs_.clear();
  toRedraw_ = {};
}

}  // namespace tz::render_support
