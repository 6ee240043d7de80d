#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "app/resources/vector_icon.h"
#include "graphics/geometry.h"

namespace tz {

// An animation file of the app's resources: the layers of a vector picture,
// each moved, scaled and faded about the picture's centre by keyframes over
// one cycle.
struct VectorAnimation {
  enum class Easing { linear, easeInOut };
  struct Keyframe {
    double t = 0;  // 0...1 of the cycle
    Point offset;
    double scale = 1;
    std::optional<double> opacity;  // none keeps the layer's own
  };
  // Where a layer is at one moment.
  struct Pose {
    Point offset;
    double scale = 1;
    double opacity = 1;
    friend bool operator==(const Pose&, const Pose&) = default;
  };

  VectorIcon picture;
  double duration = 1;  // seconds a cycle
  bool loop = true;
  Easing easing = Easing::linear;
  std::vector<std::vector<Keyframe>> keyframes;  // per layer, by t

  // nullopt for anything but the form the resources describe.
  static std::optional<VectorAnimation> parse(std::string_view json);
  // The file at `path`, read once per process and shared; null when it
  // cannot be read or parsed.
  static std::shared_ptr<const VectorAnimation> load(const std::filesystem::path& path);

  // The layer's pose `seconds` into the animation: cycles repeat while
  // looping, else the last pose holds.
  Pose pose(std::size_t layer, double seconds) const;
};

}  // namespace tz
