#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/geometry.h"

namespace tz {

class UISheetPresentationController;

// Hears how a sheet moves between its detents and how the user tries to
// dismiss it. Every method is optional.
class UISheetPresentationControllerDelegate {
 public:
  virtual ~UISheetPresentationControllerDelegate() = default;
  // The user dragged the sheet to another detent.
  virtual void sheetPresentationControllerDidChangeSelectedDetentIdentifier(
      UISheetPresentationController& sheet) {
    (void)sheet;
  }
  // Asked before a drag may dismiss the sheet.
  virtual bool presentationControllerShouldDismiss(UISheetPresentationController& sheet) {
    (void)sheet;
    return true;
  }
  virtual void presentationControllerWillDismiss(UISheetPresentationController& sheet) {
    (void)sheet;
  }
  // After a dismissal by a drag has finished.
  virtual void presentationControllerDidDismiss(UISheetPresentationController& sheet) {
    (void)sheet;
  }
  // A drag would have dismissed a sheet that may not be dismissed that way.
  virtual void presentationControllerDidAttemptToDismiss(UISheetPresentationController& sheet) {
    (void)sheet;
  }
};

// The settings of a page or form sheet: the heights it may rest at, the
// one it shows, its grabber and how scrolling inside it behaves. A finger
// drags the sheet between its detents and, unless the controller is modal in
// presentation, down to dismiss it.
class UISheetPresentationController {
 public:
  // A height a sheet rests at.
  class Detent {
   public:
    // Names a detent; `medium` and `large` name the system's.
    struct Identifier {
      std::string rawValue;
      static const Identifier medium;
      static const Identifier large;
      friend bool operator==(const Identifier&, const Identifier&) = default;
    };
    // What a custom detent's height is worked out from.
    struct ResolutionContext {
      // The height of the large detent.
      double maximumDetentValue = 0;
      // The height of the container the sheet shows in.
      double containerHeight = 0;
    };
    using Resolver = std::function<double(const ResolutionContext&)>;

    // Half the container's height, at most the large height.
    static Detent medium() { return Detent(Identifier::medium, {}); }
    // The container's height below the top safe area and a small gap.
    static Detent large() { return Detent(Identifier::large, {}); }
    // A height the resolver works out, kept between 0 and the large height.
    static Detent custom(Identifier identifier, Resolver resolver) {
      return Detent(std::move(identifier), std::move(resolver));
    }

    const Identifier& identifier() const { return identifier_; }
    double resolvedHeight(const ResolutionContext& context) const;
    // Detents are told apart by their identifiers.
    friend bool operator==(const Detent& a, const Detent& b) {
      return a.identifier_ == b.identifier_;
    }

   private:
    Detent(Identifier identifier, Resolver resolver)
        : identifier_(std::move(identifier)), resolver_(std::move(resolver)) {}
    Identifier identifier_;
    Resolver resolver_;
  };

  // Gap between the top safe area and a large sheet.
  static constexpr double kLargeTopGap = 10;

  // The heights the sheet may rest at; an empty list behaves as large only.
  std::vector<Detent> detents{Detent::large()};
  // The detent shown; when absent or not among the detents, the smallest
  // one. A drag that settles on another detent updates it.
  std::optional<Detent::Identifier> selectedDetentIdentifier;
  bool prefersGrabberVisible = false;
  bool prefersScrollingExpandsWhenScrolledToEdge = true;
  // Held weakly, as the platform does.
  std::weak_ptr<UISheetPresentationControllerDelegate> delegate;

  // The detent the sheet rests at now; custom heights are compared at a
  // nominal container height.
  Detent::Identifier currentDetent() const;
  // The sheet's frame in a container of these bounds and top safe-area inset.
  Rect frameInContainer(const Rect& bounds, double topSafeAreaInset) const;
  // The detents as the sheet's top edges in such a container, highest sheet
  // first.
  struct Stop {
    Detent::Identifier identifier;
    double top = 0;
  };
  std::vector<Stop> stopsInContainer(const Rect& bounds, double topSafeAreaInset) const;

 private:
  Detent::Identifier currentDetent(double maximumDetentValue) const;
  std::vector<Detent> effectiveDetents() const;
};

inline const UISheetPresentationController::Detent::Identifier
    UISheetPresentationController::Detent::Identifier::medium{"medium"};
inline const UISheetPresentationController::Detent::Identifier
    UISheetPresentationController::Detent::Identifier::large{"large"};

}  // namespace tz
