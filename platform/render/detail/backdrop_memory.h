#pragma once

// What lies beneath the backdrop blurs of a kept picture (this library's .cpp
// files only).

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <utility>
#include <vector>

namespace tz::render_support {

// Keeps, between the frames of a kept picture, what lies beneath each of its
// backdrop blurs (pixels of the picture, as the blur read them). A blur drawn
// in part then reads around the part here: in the picture, what lay beneath
// has been covered by the blur and by what was drawn over it. Where a pass
// finds that what lies beneath changed, the pixels the blur carries the
// change to are to be drawn again (takeToRedraw).
class BackdropMemory {
 public:
  // Starts a pass that draws everything inside `fresh` anew (pixels of the
  // picture) and keeps what it drew of it: `drawn`.
  void beginPass(const QRect& fresh, const QRegion& drawn);
  // The pixels inside `part` of a blur of `area` by `radius` (pixels of the
  // picture), as a blur of everything beneath would show them, or null when
  // `part` misses the area. What lies beneath is read from `layer` (whose
  // top-left lies at `origin` of the picture) where this pass drew it anew,
  // and from what is kept elsewhere. `read` receives the pixels the blur read.
  QImage blurredPart(const QImage& layer, const QPoint& origin, const QRect& area,
                     const QRect& part, double radius, QRect* read);
  // A blur of `area` drawn on a layer of its own reads that layer, not
  // what is kept: unless this pass drew all it reads (`needed`) anew, the
  // whole blur is to be drawn again (both pixels of the picture).
  void readOnLayer(const QRect& area, const QRect& needed);
  // Where the passes so far found blurs to show differently outside what
  // they drew: what changed beneath grown by the blur's reach, and the whole
  // of a blur that was never read whole. Taken.
  QRegion takeToRedraw();
  // Forgets the blurs none of `areas` (pixels of the picture) meets.
  void keepMeeting(const std::vector<QRect>& areas);
  void clear();

 private:
  struct Beneath {
    QRect area;
    double radius = 0;
    int occurrence = 0;  // blurs of the same area and radius, in drawing order
    QImage pixels;       // the area's
    QRegion known;       // pixels of the picture read at least once
  };
  Beneath& beneath(const QRect& area, double radius);

  std::vector<Beneath> blurs_;
  std::vector<std::pair<QRect, double>> seen_;  // blurs met in this pass
  QRect fresh_;
  QRegion drawn_;
  QRegion toRedraw_;
};

}  // namespace tz::render_support
