/*
 * Keeps the crop frame inside the editor's bounds. The frame is centred once on first appearance,
 * then moved or resized by drags, and each change is recomputed from the frame saved when the drag
 * began.
 */
#include "scan/crop/crop_edit_model.h"

#include <algorithm>

namespace tz {

CropEditModel::CropEditModel(Rect frame, bool centers, Point centerOffset)
    : frame_(frame), centers_(centers), centerOffset_(centerOffset) {}

void CropEditModel::appear(const Size& size) {
  size_ = size;
  if (appeared_) return;
  appeared_ = true;
  if (!centers_) return;
  // For a 300 x 400 editor with a 250 x 200 frame and zero offset, the frame starts at (25, 100).
  // The intersection trims whatever an offset pushes outside.
  const Rect centred(centerOffset_.x + size.width / 2 - frame_.width() / 2,
                     size.height / 2 + centerOffset_.y - frame_.height() / 2, frame_.width(),
                     frame_.height());
  frame_ = centred.intersection(Rect(0, 0, size.width, size.height));
}

void CropEditModel::dragChanged(const Point& start, const Point& translation) {
  if (!dragging_) {
    dragging_ = true;
    undraggedFrame_ = frame_;
    draggedVertex_ = vertexNear(frame_, start, kVertexRadius);
  }
  const Rect bounds(0, 0, size_.width, size_.height);
  if (!draggedVertex_) {
    if (!undraggedFrame_.contains(start)) return;
    // Clamping keeps the whole moved frame in the editor. A frame larger than the editor gets an
    // upper limit of 0.
    const Point origin = clamped(
        Point{undraggedFrame_.minX() + translation.x, undraggedFrame_.minY() + translation.y}, 0, 0,
        std::max(0.0, size_.width - undraggedFrame_.width()),
        std::max(0.0, size_.height - undraggedFrame_.height()));
    frame_ = Rect(origin, undraggedFrame_.size);
    return;
  }
  frame_ =
      resizedByVertex(undraggedFrame_, *draggedVertex_, translation, kMinimumSide, kMinimumSide)
          .intersection(bounds);
}

void CropEditModel::dragEnded() {
  draggedVertex_.reset();
  dragging_ = false;
}

}  // namespace tz
