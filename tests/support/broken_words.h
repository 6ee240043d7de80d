#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "graphics/text_layout.h"
#include "swiftui/inspection.h"
#include "swiftui/node_content.h"
#include "swiftui/view_graph.h"

namespace tz::testing {

// The texts of a graph drawn with a word broken across two lines, each as
// the two lines with "|" where the word was broken ("Appea|rance"). A line
// may end after a space, a line break, a hyphen or a slash.
inline std::vector<std::string> wordsBrokenAcrossLines(const ui::ViewGraph& graph) {
  std::vector<std::string> broken;
  const auto texts = ui::findAllNodes(
      graph, [](const ui::Node& node) { return node.contentAs<ui::TextContent>() != nullptr; });
  for (const ui::Node* node : texts) {
    const ui::TextContent& content = *node->contentAs<ui::TextContent>();
    std::shared_ptr<const TextLayout> layout = content.textLayout;
    if (!layout) {
      // Plain text is drawn at its scale, wrapped at its frame's width.
      TextAttributes attributes;
      attributes.font = content.font.withSize(content.font.pointSize * content.textScale);
      TextLayoutOptions options;
      options.width = node->frame.width();
      layout = TextLayout::make(AttributedString(content.text, attributes), options);
    }
    const std::vector<TextLine>& lines = layout->lines();
    // The lines drawn: those the frame holds, up to the line limit.
    std::size_t shown = 0;
    while (shown < lines.size() && lines[shown].frame.maxY() <= node->frame.height() + 0.5) ++shown;
    if (content.lineLimit && *content.lineLimit > 0)
      shown = std::min<std::size_t>(shown, static_cast<std::size_t>(*content.lineLimit));
    const std::string& text = layout->text().string();
    for (std::size_t i = 0; i + 1 < shown; ++i) {
      const std::size_t end = lines[i].end;
      if (end == 0 || end >= text.size()) continue;
      const char before = text[end - 1];
      if (before == ' ' || before == '\n' || before == '-' || before == '/') continue;
      broken.push_back(text.substr(lines[i].start, end - lines[i].start) + "|" +
                       text.substr(end, lines[i + 1].end - end));
    }
  }
  return broken;
}

}  // namespace tz::testing
