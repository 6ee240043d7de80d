#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "swiftui/detail/builder.h"
#include "swiftui/node.h"
#include "swiftui/types.h"

namespace tz::ui::detail {

// What a presented sheet keeps between updates: its detents (set by its
// content), the one it rests at, and how far a finger has dragged it.
struct SheetState {
  std::vector<PresentationDetent> detents{PresentationDetent::large()};
  Visibility dragIndicator = Visibility::automatic;
  std::optional<std::size_t> resting;  // index into heights(), smallest first
  double drag = 0;                     // points downwards while dragged

  // The detents' heights for the largest a sheet can be, smallest first.
  std::vector<double> heights(double largest) const;
  bool showsGrabber() const {
    return dragIndicator == Visibility::visible ||
           (dragIndicator == Visibility::automatic && detents.size() > 1);
  }
};

// The sheet's state kept with its presentation's identity.
std::shared_ptr<SheetState> sheetState(Builder& builder, std::uint64_t presentation);

// The layer of a sheet or cover: the content on the system background (with
// the grabber on a sheet that shows it). A sheet's is cut to its rounded top
// corners and reaches `bottomInset` below its frame, over the safe area.
View presentationContainer(View content, Presentation::Kind kind, std::shared_ptr<SheetState> sheet,
                           double bottomInset);

// What a sheet takes from the graph that presents it.
struct SheetHost {
  Size screenSize;
  EdgeInsets safeAreaInsets;
  // Builds the component with this identity again in the next update; false
  // once the graph is gone.
  std::function<bool(std::uint64_t identity)> invalidateNode;
};

// Lays out a sheet's layer at its resting detent moved by the drag, and lets
// a vertical drag move it between detents or down to dismiss it.
void layOutSheet(const SheetHost& host, Node& layer, const Presentation& presentation,
                 const std::shared_ptr<SheetState>& sheet);

}  // namespace tz::ui::detail
