#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "uikit/layout/expression.h"
#include "uikit/view.h"

namespace tz {

class LayoutEngine;

// What the layout engine keeps per view.
struct UIView::EngineState {
  bool participating = false;
  // The engine of the view's tree while it takes part in layout.
  std::shared_ptr<LayoutEngine> engine;
  // The origin relative to the superview (or the root's origin at zero).
  std::vector<layout::Constraint> positionPins;
  // The size while the frame drives layout.
  std::vector<layout::Constraint> sizePins;
  // Hugging and compression resistance, width then height.
  struct Intrinsic {
    std::optional<layout::Constraint> hugging;
    std::optional<layout::Constraint> compression;
    double size = UIView::noIntrinsicMetric;
    UILayoutPriority huggingPriority = 0;
    UILayoutPriority compressionPriority = 0;
  };
  std::array<Intrinsic, 2> intrinsic;
  std::vector<layout::Constraint> safeAreaPins;
  std::vector<layout::Constraint> marginPins;
};

}  // namespace tz
