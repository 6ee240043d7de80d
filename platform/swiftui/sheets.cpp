/*
 * Builds, lays out and drags a presented sheet: its rounded outline and background, its grabber, a
 * frame set by the resting detent plus any drag, and a gesture that settles it at the nearest
 * detent or dismisses it. A SheetState kept in the builder's storage under the presentation's
 * identity is shared by all of them. The presentationDetents and presentationDragIndicator
 * modifiers write it while the content builds, and layOutSheet reads the detents, the resting
 * index and the drag offset from it. While dragging, only the drag offset changes and the
 * presentation is invalidated; letting go clears the offset and picks a resting detent or
 * dismisses.
 */
#include "swiftui/detail/sheets.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dispatch/weak_guard.h"
#include "swiftui/detail/layout_nodes.h"
#include "swiftui/view.h"
#include "uikit/bezier_path.h"

namespace tz::ui {

namespace detail {

namespace {

constexpr double kGapAboveLargest = 10;
constexpr double kCornerRadius = 10;
// Below this part of the smallest detent, letting go dismisses the sheet.
constexpr double kDismissFraction = 0.6;

// The tallest a sheet may stand: the screen less its top safe area and the gap, e.g. 844 − 47 − 10
// = 787.
double largestHeight(const SheetHost& host) {
  return host.screenSize.height - host.safeAreaInsets.top - kGapAboveLargest;
}

// A sheet's outline: its top corners rounded, its bottom ones square, and
// reaching `below` past the frame it is given (to the screen's edge).
Shape sheetShape(double below) {
  return Shape(
      "SheetShape",
      [below](const Rect& r) {
        // The rounded path is lengthened by `below` (never shortened), so the clip reaches over
        // the bottom inset.
        const Rect whole(r.origin, Size{r.width(), r.height() + std::max(0.0, below)});
        return roundedRectPath(whole, UIRectCorner::topLeft() | UIRectCorner::topRight(),
                               {kCornerRadius, kCornerRadius});
      },
      kCornerRadius);
}

}  // namespace

// Index 0 is the smallest height, and `resting` indexes this sorted, deduplicated list. With no
// detents the sheet has a single height, the largest.
std::vector<double> SheetState::heights(double largest) const {
  std::vector<double> result;
  for (const PresentationDetent& detent : detents) result.push_back(detent.resolve(largest));
  if (result.empty()) result.push_back(largest);
  std::sort(result.begin(), result.end());
  result.erase(std::unique(result.begin(), result.end()), result.end());
  return result;
}

std::shared_ptr<SheetState> sheetState(Builder& builder, std::uint64_t presentation) {
  // Every modifier and the layout get the same shared state for one presentation, made empty on
  // first use.
  return builder.storage(presentation).shared<SheetState>(kSheetState, [] { return SheetState{}; });
}

View presentationContainer(View content, Presentation::Kind kind, std::shared_ptr<SheetState> sheet,
                           double bottomInset) {
  // Sheets and covers lie on the system background, which takes the touches.
  const Color background = Color::dynamic(Color::black(), Color::white());
  std::vector<View> layers;
  if (kind == Presentation::Kind::sheet) {
    // Only a sheet's background takes the rounded outline; a cover fills its whole area with the
    // plain color.
    layers.push_back(sheetShape(0).fill(background).ignoresSafeArea());
  } else {
    layers.push_back(View(background).ignoresSafeArea());
  }
  layers.push_back(std::move(content));
  if (kind == Presentation::Kind::sheet) {
    // Built after the content, whose modifiers set the detents.
    layers.push_back(View("Grabber", [sheet](Builder& b, std::uint64_t id,
                                             std::vector<NodePtr>& out) {
      if (!sheet->showsGrabber()) return;
      const double infinity = std::numeric_limits<double>::infinity();
      b.build(Capsule()
                  .fill(Color::white(0.5, 0.4))
                  .frame(36, 5)
                  .padding(Edge::top, 5)
                  .allowsHitTesting(false)
                  .accessibilityIdentifier("grabber")
                  .frame(FlexibleFrame{
                      .maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::top()}),
              id, out);
    }));
  }
  // Content smaller than the sheet or cover sits in its middle.
  View container = ZStack(std::move(layers));
  // What a sheet shows is cut to its rounded top corners, over the bottom
  // safe area too.
  if (kind == Presentation::Kind::sheet) container = container.clipShape(sheetShape(bottomInset));
  return container.accessibilityIdentifier("presentation");
}

void layOutSheet(const SheetHost& host, Node& layer, const Presentation& presentation,
                 const std::shared_ptr<SheetState>& sheet) {
  const double largest = largestHeight(host);
  const std::vector<double> heights = sheet->heights(largest);
  // An index cleared (by new detents) or past the list falls back to the smallest height.
  if (!sheet->resting || *sheet->resting >= heights.size()) sheet->resting = 0;
  const double screenHeight = host.screenSize.height;
  const double bottom = host.safeAreaInsets.bottom;
  // A positive drag (down) lowers the top. Upward drags are capped by the next line: with screen
  // 844, resting height 400 and drag −500, the top −56 is raised to 844 − 787 = 57.
  double top = screenHeight - heights[*sheet->resting] + sheet->drag;
  top = std::max(top, screenHeight - largest);
  // The area stops above the bottom safe area, whose inset is passed on to the content as its own
  // safe area.
  const Rect area(0, top, host.screenSize.width, std::max(0.0, screenHeight - top - bottom));
  const Size size = layer.sizeThatFits(ProposedSize::of(area.size));
  const Rect frame(alignedOrigin(area, size, Alignment::top()), size);
  layer.place(frame, childSafeArea(area, EdgeInsets{0, 0, bottom, 0}, frame));

  // Dragging the sheet: it follows the finger, then rests at the nearest
  // detent, or leaves when let go well below the smallest one.
  const auto invalidateNode = host.invalidateNode;
  const std::uint64_t identity = presentation.identity;
  const double restingHeight = heights[*sheet->resting];
  GestureHandler drag;
  drag.kind = GestureHandler::Kind::drag;
  drag.dragAxis = Axis::vertical;
  // Only the offset changes while dragging; the invalidation lays the sheet out again with it.
  drag.dragChanged = [invalidateNode, sheet, identity](const DragValue& value) {
    sheet->drag = value.translation.height;
    invalidateNode(identity);
  };
  auto dismiss = presentation.dismiss;
  // The heights and resting height are the ones of this layout, captured when the gesture was
  // made.
  drag.dragEnded = [invalidateNode, sheet, identity, heights, restingHeight,
                    dismiss](const DragValue& value) {
    // With a resting height of 400 dragged down 200, height is 200; if the smallest detent is 400,
    // 200 < 240 dismisses.
    const double height = restingHeight - value.translation.height;
    sheet->drag = 0;
    if (height < heights.front() * kDismissFraction) {
      withAnimation(Animation::easeOut(0.3), [&] {
        // dismiss runs only when invalidateNode returns true and a dismiss action was given.
        if (invalidateNode(identity) && dismiss) dismiss();
      });
      return;
    }
    std::size_t nearest = 0;
    // Strict comparison keeps the lower index on a tie, so the sheet settles at the smaller of two
    // equally near detents.
    for (std::size_t i = 1; i < heights.size(); ++i) {
      if (std::abs(heights[i] - height) < std::abs(heights[nearest] - height)) nearest = i;
    }
    sheet->resting = nearest;
    withAnimation(Animation::spring(0.4), [&] { invalidateNode(identity); });
  };
  layer.mutableInteraction().gestures.push_back(std::move(drag));
}

}  // namespace detail

View View::presentationDetents(std::vector<PresentationDetent> detents) const {
  View content = *this;
  return View("presentationDetents",
              [content, detents = std::move(detents)](detail::Builder& b, std::uint64_t id,
                                                      std::vector<NodePtr>& out) {
                // Outside a presentation (identity 0) these modifiers only build their content.
                if (b.presentation != 0) {
                  auto sheet = detail::sheetState(b, b.presentation);
                  // Only a changed detent list clears the resting index, so rebuilding with the
                  // same detents keeps the sheet where it rests.
                  if (sheet->detents != detents) {
                    sheet->detents = detents;
                    sheet->resting.reset();
                  }
                }
                // The content gets an identity derived from the modifier's own, distinct from it.
                b.build(content, detail::combine(id, 1), out);
              });
}

View View::presentationDragIndicator(Visibility visibility) const {
  View content = *this;
  return View(
      "presentationDragIndicator",
      [content, visibility](detail::Builder& b, std::uint64_t id, std::vector<NodePtr>& out) {
        if (b.presentation != 0) detail::sheetState(b, b.presentation)->dragIndicator = visibility;
        b.build(content, detail::combine(id, 1), out);
      });
}

}  // namespace tz::ui
