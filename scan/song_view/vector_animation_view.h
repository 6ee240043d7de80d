#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "scan/song_view/vector_animation.h"
#include "swiftui/view.h"
#include "uikit/view.h"

namespace tz {

// Plays a vector animation in an endless loop on the main queue's clock,
// scaled to fill its bounds (centred, cut at the edges).
class VectorAnimationView : public UIView {
 public:
  VectorAnimationView();

  // Loads the file through the shared animation cache and plays it from its
  // start; the same path again changes nothing. A file that cannot be read
  // shows nothing.
  void setAnimationPath(const std::filesystem::path& path);
  const std::optional<std::filesystem::path>& animationPath() const { return path_; }
  const std::shared_ptr<const VectorAnimation>& animation() const { return animation_; }

  // Seconds into the animation now.
  double elapsed() const;

  void draw(Canvas& canvas, const Rect& rect) override;
  bool drawsContinuously() const override { return animation_ != nullptr && !isHidden(); }

 private:
  std::optional<std::filesystem::path> path_;
  std::shared_ptr<const VectorAnimation> animation_;
  double startTime_ = 0;
};

// The declarative form: the animation file at `path` playing in a loop,
// filling the frame it is given.
ui::View VectorAnimationPlayer(std::filesystem::path path);

}  // namespace tz
