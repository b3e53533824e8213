#pragma once
#include <optional>
#include <vector>

#include "runtime/Geometry.h"
#include "runtime/Symbols.h"
#include "runtime/render/Occlusion.h"

typedef struct _cairo cairo_t;

namespace rt::render {

// Fills and strokes one vector item in the current user space of `cr`.
void paintShapeItem(cairo_t* cr, const ShapeItem& item);

// The whole device pixels inside a rectangle or circle item that its fill alone decides: inside
// its edges, clear of its stroke, inside the current clip. Nothing for any other item, or one
// without a fill.
std::optional<PixelBox> innerBox(cairo_t* cr, const ShapeItem& item);
// Paints the item as paintShapeItem does, but fills only the `showing` boxes of `inner`: the fill
// is traced around `inner` and the boxes are filled on their own, which gives every pixel the
// value the whole fill gives it.
void paintShapeItem(cairo_t* cr, const ShapeItem& item, const PixelBox& inner,
                    const std::vector<PixelBox>& showing);
// Fills whole-pixel boxes with the current source.
void fillBoxes(cairo_t* cr, const std::vector<PixelBox>& boxes);

// Whether a fill leaves every pixel it covers fully opaque.
bool opaqueFill(const Paint& p);

// Up to two rectangles (item units) inside the item's fill where the fill is fully opaque; the
// count is returned. Painting the item leaves those pixels independent of what lay below. Each
// part's margin counts flattening tolerances: how far inside it a flattened curve may cut.
int opaqueParts(const ShapeItem& item, Rect parts[2], double margins[2]);

}  // namespace rt::render
