#pragma once

#include <memory>
#include <string>

namespace tz::detail {

// MathJax loaded into its own JavaScript context. Not thread-safe: one
// thread at a time (the typesetting worker).
class MathJaxEngine {
 public:
  // Loads the bundled typesetter script; throws Error when it is missing or
  // does not run.
  explicit MathJaxEngine(const std::string& bundlePath);
  ~MathJaxEngine();
  MathJaxEngine(const MathJaxEngine&) = delete;
  MathJaxEngine& operator=(const MathJaxEngine&) = delete;

  // The SVG markup of the formula; throws Error with MathJax's message when
  // the TeX cannot be typeset. `tex` must be valid UTF-8.
  std::string typeset(const std::string& tex, bool display, double em, double ex);

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

}  // namespace tz::detail
