#pragma once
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

// The whole display: the stage's background, then its root, with `scale` pixels per design unit.
void drawStage(cairo_t* cr, const Stage& stage, Color background);

// Renders the stage into an image of round(width * scale) x round(height * scale) pixels.
Image renderStage(const Stage& stage, double scale = 1.0, Color background = {1, 1, 1, 1});

// Renders one node on its own into an image of its display bounds (the share snapshot), with
// `scale` pixels per design unit; a node without bounds gives a 1 x 1 transparent image.
Image renderNode(const Node& node, double scale = 1.0);

}  // namespace rt::render
