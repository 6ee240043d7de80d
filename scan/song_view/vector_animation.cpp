/*
 * Reads a vector animation from JSON text and works out where each layer is at a moment. parse
 * takes the picture from parseVectorIcon, then reads the duration, loop, easing and per-layer
 * keyframes from the same text, and rejects the whole file on any malformed field. load keeps each
 * parsed result per path behind a mutex. pose turns seconds into a fraction of the cycle and
 * blends the two keyframes on either side of it.
 */
#include "scan/song_view/vector_animation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "foundation/file_manager.h"

namespace tz {

namespace {

using json = nlohmann::json;

// A present key with a non-number value gives nullopt, just like a missing key; callers that must
// tell the two apart check contains first.
std::optional<double> numberAt(const json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end()) return std::nullopt;
  if (!found->is_number()) return std::nullopt;
  return found->get<double>();
}

// A layer with no keyframes entry gets an empty list and keeps its picture pose. Any malformed
// frame fails the whole layer. stable_sort keeps frames that share a t in file order.
std::optional<std::vector<VectorAnimation::Keyframe>> parseKeyframes(const json& layer) {
  std::vector<VectorAnimation::Keyframe> frames;
  auto found = layer.find("keyframes");
  if (found == layer.end()) return frames;
  if (!found->is_array()) return std::nullopt;
  for (const json& value : *found) {
    if (!value.is_object()) return std::nullopt;
    VectorAnimation::Keyframe frame;
    auto t = numberAt(value, "t");
    if (!t || *t < 0 || *t > 1) return std::nullopt;
    frame.t = *t;
    if (auto offset = value.find("offset"); offset != value.end()) {
      if (!offset->is_array() || offset->size() != 2 || !(*offset)[0].is_number() ||
          !(*offset)[1].is_number()) {
        return std::nullopt;
      }
      frame.offset = {(*offset)[0].get<double>(), (*offset)[1].get<double>()};
    }
    // contains comes before numberAt so that a present but non-numeric or negative scale fails the
    // file instead of being ignored.
    if (value.contains("scale")) {
      auto scale = numberAt(value, "scale");
      if (!scale || *scale < 0) return std::nullopt;
      frame.scale = *scale;
    }
    if (value.contains("opacity")) {
      auto opacity = numberAt(value, "opacity");
      if (!opacity || *opacity < 0 || *opacity > 1) return std::nullopt;
      frame.opacity = *opacity;
    }
    frames.push_back(frame);
  }
  std::stable_sort(frames.begin(), frames.end(),
                   [](const auto& a, const auto& b) { return a.t < b.t; });
  return frames;
}

// easeInOut is smoothstep, 3p² − 2p³: 0.5 stays 0.5 and 0.25 becomes 0.15625.
double eased(double progress, VectorAnimation::Easing easing) {
  if (easing == VectorAnimation::Easing::linear) return progress;
  return progress * progress * (3 - 2 * progress);
}

}  // namespace

std::optional<VectorAnimation> VectorAnimation::parse(std::string_view text) {
  auto picture = parseVectorIcon(text);
  if (!picture) return std::nullopt;
  const json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
  VectorAnimation animation;
  animation.picture = std::move(*picture);
  auto duration = numberAt(root, "duration");
  // The !(x > 0) form also rejects NaN, and infinite values are refused, so pose divides by a
  // finite positive number.
  if (!duration || !(*duration > 0) || !std::isfinite(*duration)) return std::nullopt;
  animation.duration = *duration;
  if (auto loop = root.find("loop"); loop != root.end()) {
    if (!loop->is_boolean()) return std::nullopt;
    animation.loop = loop->get<bool>();
  }
  if (auto easing = root.find("easing"); easing != root.end()) {
    if (*easing == "linear") {
      animation.easing = Easing::linear;
    } else if (*easing == "easeInOut") {
      animation.easing = Easing::easeInOut;
    } else {
      return std::nullopt;
    }
  }
  // Keyframe lists are pushed in layer order, so keyframes[i] pairs with the picture's layer i by
  // position.
  for (const json& layer : root.at("layers")) {
    auto frames = parseKeyframes(layer);
    if (!frames) return std::nullopt;
    animation.keyframes.push_back(std::move(*frames));
  }
  return animation;
}

// A failed load is not cached, so a later call reads the file again; a successful one is shared
// for the life of the process. The lock is held while reading and parsing, so first loads run one
// at a time.
std::shared_ptr<const VectorAnimation> VectorAnimation::load(const std::filesystem::path& path) {
  static std::mutex mutex;
  static std::map<std::filesystem::path, std::shared_ptr<const VectorAnimation>> cache;
  std::lock_guard lock(mutex);
  if (auto found = cache.find(path); found != cache.end()) return found->second;
  std::shared_ptr<const VectorAnimation> animation;
  if (auto bytes = FileManager::contents(path)) {
    const std::string text(bytes->begin(), bytes->end());
    if (auto parsed = parse(text)) {
      animation = std::make_shared<const VectorAnimation>(std::move(*parsed));
    }
  }
  if (animation) cache.emplace(path, animation);
  return animation;
}

VectorAnimation::Pose VectorAnimation::pose(std::size_t layer, double seconds) const {
  Pose result;
  // Frames without an opacity use the picture layer's own opacity. A layer without keyframes
  // returns offset zero, scale 1 and that opacity.
  if (layer < picture.layers.size()) result.opacity = picture.layers[layer].opacity;
  if (layer >= keyframes.size() || keyframes[layer].empty()) return result;
  const auto& frames = keyframes[layer];

  // With a duration of 2, 5 seconds gives progress 2.5: looping keeps 0.5 and a single run clamps
  // to 1. When looping, -0.5 seconds becomes 0.75.
  double progress = seconds / duration;
  if (loop) {
    progress -= std::floor(progress);
  } else {
    progress = std::clamp(progress, 0.0, 1.0);
  }
  auto poseOf = [&result](const Keyframe& frame) {
    return Pose{frame.offset, frame.scale, frame.opacity.value_or(result.opacity)};
  };
  // Before the first keyframe or after the last one, that frame's pose holds.
  if (progress <= frames.front().t) return poseOf(frames.front());
  if (progress >= frames.back().t) return poseOf(frames.back());
  // Progress lies strictly between the first and last t here, so upper_bound finds neither the
  // first frame nor the end, and next - 1 is a valid frame.
  auto next = std::upper_bound(frames.begin(), frames.end(), progress,
                               [](double value, const Keyframe& frame) { return value < frame.t; });
  const Keyframe& to = *next;
  const Keyframe& from = *(next - 1);
  const double span = to.t - from.t;
  // With frames at t 0.2 and 0.6, progress 0.5 gives a fraction of 0.75 before easing.
  const double f = span > 0 ? eased((progress - from.t) / span, easing) : 1;
  const Pose a = poseOf(from), b = poseOf(to);
  return Pose{
      {a.offset.x + (b.offset.x - a.offset.x) * f, a.offset.y + (b.offset.y - a.offset.y) * f},
      a.scale + (b.scale - a.scale) * f,
      a.opacity + (b.opacity - a.opacity) * f};
}

}  // namespace tz
