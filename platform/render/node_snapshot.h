#pragma once

#include "foundation/data.h"
#include "graphics/image.h"
#include "render/render_error.h"
#include "swiftui/node.h"
#include "swiftui/view_graph.h"

namespace tz {

// Draws a laid-out declarative tree (frames in the root's coordinates) into
// a picture of `size` points at `scale` pixels per point: shapes with their
// fills, gradients and strokes, text, images (named ones through the named
// image resolver), toggles, progress, opacity, scale effects, blur, clip
// shapes and masks. Hidden nodes are skipped. Colours are resolved for the
// scheme. Throws Error (kRenderErrorDomain) for a bad scale or size.
Image renderNodeToImage(const ui::Node& root, const Size& size, double scale,
                        ui::ColorScheme scheme = ui::ColorScheme::light);

// The whole screen of a graph: the root and every presented layer over it,
// at the graph's screen size and colour scheme.
Image renderGraphToImage(const ui::ViewGraph& graph, double scale);
Data renderGraphToPNG(const ui::ViewGraph& graph, double scale);

}  // namespace tz
