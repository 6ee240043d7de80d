/*
 * Connects drag gestures to the shared crop editor. Each change turns the drag's start into the
 * editor's own coordinates and forwards it. Each change and each end bumps a revision state value
 * and then calls `changed`.
 */
#include "scan/crop_view/crop_edit_view.h"

#include "scan/crop_view/crop_frame_view.h"

namespace tz {

ui::View CropEditView::body(ui::Context& context) const {
  const auto revision = context.state(0);
  const auto editor = this->editor;
  const Point origin = this->origin;
  const auto changed = this->changed;
  const auto bump = [revision, changed] {
    revision.set(revision.get() + 1);
    if (changed) changed();
  };
  // Only a corner being dragged is highlighted; once dragEnded clears the drag, none is.
  const std::optional<RectVertex> selected =
      editor->dragging() ? editor->draggedVertex() : std::nullopt;
  return ui::View(CropFrameView::editor(editor->frame(), selected))
      .contentShape(ui::Rectangle())
      .gesture(
          ui::DragGesture{0, {}, {}}
              .onChanged([editor, origin, bump](const ui::DragValue& value) {
                // Only the start needs converting; a translation is the same in both coordinate
                // spaces.
                const Point start{value.startLocation.x - origin.x,
                                  value.startLocation.y - origin.y};
                editor->dragChanged(start, {value.translation.width, value.translation.height});
                bump();
              })
              .onEnded([editor, bump](const ui::DragValue&) {
                editor->dragEnded();
                bump();
              }))
      .accessibilityIdentifier("crop-editor");
}

}  // namespace tz
