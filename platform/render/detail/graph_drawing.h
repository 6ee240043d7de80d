#pragma once

#include "swiftui/view_graph.h"

class QImage;
class QPainter;
class QTransform;

namespace tz::render_support {

// Draws every layer of the graph with `toDevice` mapping the graph's root
// coordinates to the pixels of `target`, which `painter` paints on.
void drawGraph(const ui::ViewGraph& graph, const QTransform& toDevice, QPainter& painter,
               QImage& target);

}  // namespace tz::render_support
