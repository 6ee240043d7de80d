#pragma once

#include <functional>
#include <memory>

#include "graphics/geometry.h"
#include "scan/crop/crop_edit_model.h"
#include "swiftui/view.h"

namespace tz {

// The draggable crop frame over a shown photo: the editor's look, dragged
// anywhere in its area (a finger or the mouse). `origin` is where the
// editor's top-left corner lies in the root's coordinates, in which drags
// arrive. `changed` runs after every change of the frame.
struct CropEditView {
  std::shared_ptr<CropEditModel> editor;
  Point origin;
  std::function<void()> changed;

  ui::View body(ui::Context& context) const;
};

}  // namespace tz
