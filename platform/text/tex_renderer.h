#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "foundation/error.h"
#include "graphics/color.h"
#include "graphics/image.h"

namespace tz {

// One formula to typeset: its TeX, inline or display style, the font size of
// the surrounding text in points and the colour to draw it in.
struct TexRequest {
  std::string tex;
  bool display = false;
  double fontSize = 16;
  Color color = Color::black();

  friend bool operator==(const TexRequest&, const TexRequest&) = default;
};

// A typeset formula: an image drawn in the request's colour, with its size
// in points and how far it reaches above and below the text's baseline (so
// the image's top stands `ascent` above the baseline).
struct TexImage {
  Image image;
  double width = 0;
  double ascent = 0;
  double descent = 0;

  double height() const { return ascent + descent; }
};

// The image, or the error to show the TeX source for.
using TexResult = std::variant<TexImage, Error>;

// Typesets TeX with MathJax on a worker thread and draws the SVG it makes.
// Results, errors included, are cached by request. Nothing here blocks the
// main queue except renderAndWait, which is for work off the main queue.
class TexRenderer {
 public:
  static constexpr const char* kErrorDomain = "tz.text.tex";
  enum ErrorCode { engineUnavailable = 1, typesetFailed = 2, drawingFailed = 3, tooLong = 4 };
  // Longer TeX is refused without typesetting.
  static constexpr std::size_t kMaxTexLength = 20000;

  struct Options {
    std::string bundlePath;  // empty: defaultBundlePath()
    double pixelsPerPoint = 2;
    std::size_t cacheCapacity = 512;
  };

  struct Statistics {
    int typesetRuns = 0;  // formulas that went to the typesetter
    int cacheHits = 0;

    friend bool operator==(const Statistics&, const Statistics&) = default;
  };

  // The typesetter (a large JavaScript engine) is loaded on the worker with
  // the first formula to typeset, not before.
  TexRenderer();
  explicit TexRenderer(Options options);
  ~TexRenderer();
  TexRenderer(const TexRenderer&) = delete;
  TexRenderer& operator=(const TexRenderer&) = delete;

  // The renderer the app shares; made (and started) on first use.
  static TexRenderer& shared();
  // The bundled typesetter script: $TEZMO_MATHJAX_BUNDLE, or the one the
  // set-up script builds in the source tree.
  static std::string defaultBundlePath();

  // Calls `completion` on the main queue with the result: soon for a cached
  // request, else when the worker has typeset it. Equal requests in flight
  // are typeset once.
  void render(const TexRequest& request, std::function<void(const TexResult&)> completion);
  // The cached result, without typesetting.
  std::optional<TexResult> cachedResult(const TexRequest& request) const;
  // Typesets on the worker (or answers from the cache) and waits.
  TexResult renderAndWait(const TexRequest& request);
  // Waits until the worker has finished everything queued so far.
  void waitUntilIdle();
  void clearCache();
  Statistics statistics() const;
  // Whether loading the typesetter has begun (also when it failed).
  bool typesetterLoaded() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace tz
