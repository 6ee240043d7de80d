/*
 * Shows message text with TeX formulas. Segments are typeset through the renderer's cache: inline
 * formulas become text attachments, and display formulas get their own horizontally scrolling
 * lines. Formulas not yet cached are collected as pending and requested once each. A finished
 * render bumps the revision state, so body runs again and then finds the result in the cache.
 * Formulas the renderer cannot typeset stay as their TeX source.
 */
#include "chat/messages/latex_text_view.h"

#include <memory>
#include <set>
#include <string_view>
#include <utility>

#include "chat/messages/message_links.h"

namespace tz {
namespace {

// Gap above a line that is or follows a display formula.
constexpr double kDisplaySpacing = 8;

bool startsWith(std::string_view text, std::string_view prefix) {
  // substr clamps its length, so text shorter than the prefix compares unequal.
  return text.substr(0, prefix.size()) == prefix;
}

// The formulas a view has asked for, so each is asked for once (again when
// the colour scheme or size changes).
struct RequestedFormulas {
  std::set<std::string> keys;

  bool insert(const TexRequest& request) {
    // The key joins display mode, colour, size and source. The same formula at a new size or in
    // the other scheme is therefore requested again; insert returns true only the first time.
    std::string key = request.display ? "D" : "I";
    key +=
        request.color.hexString(true) + "/" + std::to_string(request.fontSize) + "/" + request.tex;
    return keys.insert(std::move(key)).second;
  }
};

ui::View paragraphView(AttributedString text) {
  return ui::Text(std::move(text)).textSelection(true).onOpenURL([](const std::string& link) {
    openMessageLink(link);
  });
}

}  // namespace

std::string texSource(const TexSegment& segment) {
  switch (segment.kind) {
    case TexSegmentKind::text:
      return segment.content;
    case TexSegmentKind::inlineMath:
      return "$" + segment.content + "$";
    case TexSegmentKind::displayMath:
      // An environment such as \begin{...} already carries its own delimiters, so it is not
      // wrapped in $$.
      if (startsWith(segment.content, "\\begin{")) return segment.content;
      return "$$" + segment.content + "$$";
  }
  return segment.content;
}

std::vector<LatexLine> latexLines(const std::vector<TexSegment>& segments, const Font& font,
                                  const Color& color, double lineSpacing,
                                  const TexRenderer& renderer, std::vector<TexRequest>& pending) {
  TextAttributes attributes;
  attributes.font = font;
  attributes.foregroundColor = color;
  attributes.paragraphStyle = ParagraphStyle{TextAlignment::natural, lineSpacing};

  std::vector<LatexLine> lines;
  LatexLine paragraph;
  // Emits the paragraph so far without leading or trailing line breaks; "\nab\n\n" becomes "ab",
  // and a paragraph of only line breaks emits nothing.
  auto flush = [&] {
    // The line breaks around a display formula belong to its own line.
    std::string text = paragraph.text.string();
    std::size_t start = 0;
    std::size_t end = text.size();
    while (start < end && text[start] == '\n') ++start;
    while (end > start && text[end - 1] == '\n') --end;
    if (end > start) lines.push_back({paragraph.text.substring(start, end - start), false, {}});
    paragraph = LatexLine{};
  };
  auto typeset = [&](const TexSegment& segment) -> std::optional<TexImage> {
    const TexRequest request{segment.content, segment.kind == TexSegmentKind::displayMath,
                             font.pointSize, color};
    // A cache miss goes to pending and shows the source for now. A cached result that is not an
    // image also keeps the source, but is never re-requested.
    std::optional<TexResult> result = renderer.cachedResult(request);
    if (!result) {
      pending.push_back(request);
      return std::nullopt;
    }
    if (const TexImage* image = std::get_if<TexImage>(&*result)) return *image;
    return std::nullopt;  // not typesettable: the source stays
  };

  for (const TexSegment& segment : segments) {
    switch (segment.kind) {
      case TexSegmentKind::text:
        paragraph.text.append(AttributedString(segment.content, attributes));
        break;
      case TexSegmentKind::inlineMath:
        if (std::optional<TexImage> image = typeset(segment)) {
          paragraph.text.append(AttributedString::withAttachment(
              TextAttachment{image->image, Size{image->width, image->height()}, -image->descent},
              attributes));
        } else {
          paragraph.text.append(AttributedString(texSource(segment), attributes));
        }
        break;
      case TexSegmentKind::displayMath: {
        // The text before a display formula is closed off as its own line first.
        flush();
        LatexLine line;
        line.display = true;
        line.formula = typeset(segment);
        // The source is kept on the display line and shown as a paragraph while the formula is
        // missing.
        line.text = AttributedString(texSource(segment), attributes);
        lines.push_back(std::move(line));
        break;
      }
    }
  }
  flush();
  return lines;
}

ui::View LatexTextView::body(ui::Context& context) const {
  TexRenderer* configured = context.environment().get<TexRendererKey>();
  TexRenderer& renderer = configured ? *configured : TexRenderer::shared();
  // The revision is never read for output; changing it only makes body run again.
  auto revision = context.state(0);
  // stateObject keeps the requested set across evaluations, so re-running body does not render
  // again.
  auto requested = context.stateObject([] { return std::make_shared<RequestedFormulas>(); });

  const Color color = context.environment().resolve(foreground);
  std::vector<TexRequest> pending;
  const std::vector<LatexLine> lines =
      latexLines(segmentTex(text), font, color, lineSpacing, renderer, pending);

  for (const TexRequest& request : pending) {
    if (!requested->insert(request)) continue;
    // The view is evaluated again once the formula is ready.
    renderer.render(request, [revision](const TexResult&) { revision.set(revision.get() + 1); });
  }

  std::vector<ui::View> views;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const LatexLine& line = lines[i];
    ui::View view;
    if (line.display && line.formula) {
      const TexImage& image = *line.formula;
      // The formula takes at most its own width and scrolls sideways when wider than the space, at
      // the image's fixed height.
      view = ui::ScrollView(ui::Image(image.image)
                                .resizable()
                                .frame(image.width, image.height())
                                .accessibilityIdentifier("tex-display-formula"),
                            ui::Axis::horizontal, false)
                 .frame(ui::FlexibleFrame{.maxWidth = image.width})
                 .frame(std::nullopt, image.height())
                 .frame(ui::FlexibleFrame{.maxWidth = ui::infinity});
    } else {
      view = paragraphView(line.text);
    }
    if (i > 0) {
      // Each line after the first is padded on top; next to a display line the gap is 8 points,
      // otherwise the font's point size.
      const bool aroundDisplay = line.display || lines[i - 1].display;
      view =
          view.padding(ui::Edges(ui::Edge::top), aroundDisplay ? kDisplaySpacing : font.pointSize);
    }
    views.push_back(view);
  }
  return ui::VStack(ui::HorizontalAlignment::leading, 0.0, std::move(views));
}

}  // namespace tz
