#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "graphics/canvas.h"

class QImage;
class QPainter;
class QRect;
class QRegion;

namespace tz::render_support {

class BackdropMemory;

// The canvas over QPainter: draws on a premultiplied ARGB image whose pixels
// are the surface's units. Transparency layers are pictures the size of what
// may be painted (the clip, grown by what a blur or shadow spreads).
class QtCanvas : public Canvas {
 public:
  // Paints on `target` with `toDevice` mapping the caller's coordinates to
  // its pixels; with `region` (pixels) nothing outside it is touched.
  QtCanvas(QImage& target, const AffineTransform& toDevice, const QRect* region = nullptr);
  // Draws only inside `region` (pixels of the target), in one pass.
  QtCanvas(QImage& target, const AffineTransform& toDevice, const QRegion& region);
  ~QtCanvas() override;
  QtCanvas(const QtCanvas&) = delete;
  QtCanvas& operator=(const QtCanvas&) = delete;

  void save() override;
  void restore() override;
  void concat(const AffineTransform& transform) override;
  AffineTransform transform() const override;
  void clipToRect(const Rect& rect) override;
  void clipToPath(const Path& path) override;
  Rect clipBounds() const override;
  void setAlpha(double alpha) override;

  void fillPath(const Path& path, const Paint& paint) override;
  void strokePath(const Path& path, const Paint& paint, const StrokeStyle& style) override;
  void drawImage(const Image& image, const Rect& rect, const ImageDrawOptions& options) override;
  void drawText(const AttributedString& text, const Rect& rect, UserInterfaceStyle style) override;
  void drawTextLayout(const TextLayout& layout, Point origin, UserInterfaceStyle style) override;

  void beginLayer(const LayerOptions& options) override;
  void endLayer() override;
  void drawBackdropBlur(const Path& shape, double radius) override;

  // How many pixels the backdrop blurs have read so far.
  double backdropPixelsRead() const { return backdropPixelsRead_; }
  // Backdrop blurs read what lies beneath them from `memory` where this
  // pass does not draw it anew (see BackdropMemory); none reads the target.
  void useBackdropMemory(BackdropMemory* memory) { backdropMemory_ = memory; }

 private:
  struct Layer;
  QPainter& painter() const;
  std::vector<std::unique_ptr<Layer>> layers_;
  double backdropPixelsRead_ = 0;
  BackdropMemory* backdropMemory_ = nullptr;
};

}  // namespace tz::render_support
