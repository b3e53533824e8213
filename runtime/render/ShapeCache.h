#pragma once

typedef struct _cairo cairo_t;

namespace rt {
class Shape;
}

namespace rt::render {

class Occlusion;

// Draws a shape's items in the current user space of `cr`. A shape of moderate size drawn
// without rotation is filled once into a picture at the current scale and then only copied, so
// a scrolled list of rounded, outlined rows costs a copy a row instead of a tessellation; the
// copy lands on whole device pixels, at most half a pixel from the exact place. Larger shapes
// are filled item by item. With `occlusion` listing, nothing is drawn: the shape's paints are
// listed instead.
void drawShape(cairo_t* cr, const Shape& shape, Occlusion& occlusion);

}  // namespace rt::render
