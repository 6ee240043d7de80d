#pragma once

#include <string>
#include <vector>

#include "graphics/attributed_string.h"
#include "graphics/color.h"
#include "graphics/font.h"
#include "swiftui/view.h"
#include "text/tex_renderer.h"
#include "text/tex_segments.h"

namespace tz {

// The typesetter the LaTeX views use; TexRenderer::shared() when none is set.
struct TexRendererKey {
  using Value = TexRenderer*;
  static Value defaultValue() { return nullptr; }
};

// Text with TeX formulas: everything outside the formulas is ordinary,
// selectable text; inline formulas are typeset images on the baseline, each
// display formula an image on its own line, all in the foreground colour.
// Until a formula is typeset, and when it cannot be, its source is shown.
struct LatexTextView {
  std::string text;
  Font font = Font::systemFont(16);
  Color foreground = Color::black();
  double lineSpacing = 1;

  ui::View body(ui::Context& context) const;
};

// One line of a LaTeX text as shown now: a paragraph of text and inline
// formulas, or one display formula (its image, or its source while it has
// none).
struct LatexLine {
  AttributedString text;
  bool display = false;
  std::optional<TexImage> formula;  // display lines that are typeset
};

// The lines of `segments` with what `renderer` has ready; the requests of
// the formulas it has not typeset yet go to `pending`.
std::vector<LatexLine> latexLines(const std::vector<TexSegment>& segments, const Font& font,
                                  const Color& color, double lineSpacing,
                                  const TexRenderer& renderer, std::vector<TexRequest>& pending);

// The TeX source a formula is shown with while it has no image.
std::string texSource(const TexSegment& segment);

}  // namespace tz
