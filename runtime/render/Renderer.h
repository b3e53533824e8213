#pragma once
#include <cstddef>

#include "runtime/Geometry.h"
#include "runtime/Image.h"

typedef struct _cairo cairo_t;

namespace rt {
class Node;
class Stage;
}  // namespace rt

namespace rt::render {

// Draws `node` and its subtree (transforms, alpha, visibility) into `cr`, whose current matrix
// maps the node's parent's units to the target. The one drawing path of the app: the window,
// screenshots and snapshots all go through it.
void drawNode(cairo_t* cr, const Node& node);

// What a drawing of the display painted: every fill, picture and label it met, those left out
// whole because later opaque paints hide them, and those drawn only in the part that shows.
struct FrameCounts {
    size_t paints = 0;
    size_t skipped = 0;
    size_t partial = 0;
};

// The whole display: the stage's background, then its root, in the current user space of `cr`
// (design units). Paints that later opaque paints hide are left out, wholly or in part; the
// pixels are those of drawing everything.
void drawStage(cairo_t* cr, const Stage& stage, Color background, FrameCounts* counts = nullptr);

// Renders the stage into an image of round(width * scale) x round(height * scale) pixels.
Image renderStage(const Stage& stage, double scale = 1.0, Color background = {1, 1, 1, 1});

// Renders one node on its own into an image of its display bounds (the share snapshot), with
// `scale` pixels per design unit; a node without bounds gives a 1 x 1 transparent image.
Image renderNode(const Node& node, double scale = 1.0);

}  // namespace rt::render
