#pragma once

#include <optional>

#include "app/images/crop_geometry.h"
#include "graphics/geometry.h"

namespace tz {

// The draggable crop frame over a shown photo, in the photo's shown points
// (origin at its top-left corner). A drag near a corner resizes from that
// corner with the opposite one fixed; a drag inside the frame moves it; the
// kind is decided at the first change of a drag. Every change is computed
// from the frame the drag began with and the total translation.
class CropEditModel {
 public:
  static constexpr double kVertexRadius = 30;
  static constexpr double kMinimumSide = 70;

  CropEditModel(Rect frame, bool centers, Point centerOffset);

  const Rect& frame() const { return frame_; }
  void setFrame(const Rect& frame) { frame_ = frame; }
  // The editor's own size W x H.
  const Size& size() const { return size_; }
  void setSize(const Size& size) { size_ = size; }

  // The editor is shown at `size`; the first time, a centring editor puts
  // its frame's centre at the middle plus the offset, cut to the editor.
  void appear(const Size& size);

  // One change of a drag that started at `start` and has moved by `translation`.
  void dragChanged(const Point& start, const Point& translation);
  void dragEnded();

  bool dragging() const { return dragging_; }
  const std::optional<RectVertex>& draggedVertex() const { return draggedVertex_; }
  const Rect& undraggedFrame() const { return undraggedFrame_; }

 private:
  Rect frame_;
  bool centers_;
  Point centerOffset_;
  Size size_;
  bool appeared_ = false;
  bool dragging_ = false;
  std::optional<RectVertex> draggedVertex_;
  Rect undraggedFrame_;
};

}  // namespace tz
