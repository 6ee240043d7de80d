/*
 * Thin wrappers over the declarative frame, offset and hidden modifiers, plus a way to host a
 * declarative view inside a plain UIKit view.
 */
#include "utils/swiftui/view_helpers.h"

#include "swiftui/hosting_controller.h"

namespace tz {

ui::View frame(const ui::View& view, const std::optional<Size>& size) {
  if (!size) return view;
  return view.frame(size->width, size->height);
}

ui::View frame(const ui::View& view, Size size, ui::Alignment alignment) {
  return view.frame(size.width, size.height, alignment);
}

ui::View frameFilling(const ui::View& view, ui::Alignment alignment) {
  return view.frame(ui::FlexibleFrame{
      .maxWidth = ui::infinity, .maxHeight = ui::infinity, .alignment = alignment});
}

ui::View frame(const ui::View& view, Size size, Point position) {
  // The offset moves the fixed frame's centre onto position. For example, size 40x20 at (100, 50)
  // is offset by (80, 40) from the top-leading corner of the outer filling frame.
  return view.frame(size.width, size.height)
      .offset(position.x - size.width / 2, position.y - size.height / 2)
      .frame(ui::FlexibleFrame{.maxWidth = ui::infinity,
                               .maxHeight = ui::infinity,
                               .alignment = ui::Alignment::topLeading()});
}

ui::View hidden(const ui::View& view, bool hidden) { return hidden ? view.hidden() : view; }

std::shared_ptr<UIView> hostedView(const ui::View& view, const Color& background) {
  auto controller = std::make_shared<UIHostingController>(view);
  // Only the controller's view is returned, and the new controller is not stored anywhere here.
  std::shared_ptr<UIView> hosted = controller->view();
  hosted->setBackgroundColor(background);
  return hosted;
}

}  // namespace tz
