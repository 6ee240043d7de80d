#pragma once

#include <optional>
#include <vector>

#include "graphics/geometry.h"

namespace tz {

// The settings of a page or form sheet: the heights it may rest at, the
// one it shows, its grabber and how scrolling inside it behaves.
class UISheetPresentationController {
 public:
  // A height a sheet rests at.
  class Detent {
   public:
    enum class Identifier { medium, large };

    // About half the screen's height.
    static Detent medium() { return Detent(Identifier::medium); }
    // Nearly the full height, below the top safe area.
    static Detent large() { return Detent(Identifier::large); }

    Identifier identifier() const { return identifier_; }
    friend bool operator==(const Detent&, const Detent&) = default;

   private:
    explicit Detent(Identifier identifier) : identifier_(identifier) {}
    Identifier identifier_;
  };

  // Gap between the top safe area and a large sheet.
  static constexpr double kLargeTopGap = 10;

  // The heights the sheet may rest at; an empty list behaves as large only.
  std::vector<Detent> detents{Detent::large()};
  // The detent shown; when absent or not among the detents, the smallest one.
  std::optional<Detent::Identifier> selectedDetentIdentifier;
  bool prefersGrabberVisible = false;
  bool prefersScrollingExpandsWhenScrolledToEdge = true;

  // The detent the sheet rests at now.
  Detent::Identifier currentDetent() const;
  // The sheet's frame in a container of these bounds and top safe-area inset.
  Rect frameInContainer(const Rect& bounds, double topSafeAreaInset) const;
};

}  // namespace tz
