#pragma once
#include <cstddef>
#include <cstdint>

#include "runtime/Shape.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace rt::render {
class LargePictures;
}

namespace rt {

// A shape's picture at one scale, kept by the renderer in the shape.
struct Shape::RasterCache {
    unsigned version = 0;
    double sx = 0, sy = 0;
    double originX = 0, originY = 0;  // the picture's top left, device units from the node's origin
    // Null for a large shape seen once at this version and scale: its picture is made when it
    // is drawn so again, or after the picture was given up to keep within the budget.
    cairo_surface_t* surface = nullptr;
    bool large = false;
    // The pool that counts a large picture while it holds it; null once it is let go.
    render::LargePictures* pool = nullptr;
    size_t bytes = 0;
    uint64_t lastUse = 0;
    ~RasterCache() { release(); }
    void release();
};

}  // namespace rt

namespace rt::render {

class Occlusion;

// Draws a shape's items in the current user space of `cr`. A shape of moderate size drawn
// without rotation is filled once into a picture at the current scale and then only copied, so
// a scrolled list of rounded, outlined rows costs a copy a row instead of a tessellation; the
// copy lands on whole device pixels, at most half a pixel from the exact place. Larger shapes
// are filled item by item, and kept (LargePictures) only within the budget of the shape's
// render context. With `occlusion` listing, nothing is drawn: the shape's paints are
// listed instead.
void drawShape(cairo_t* cr, const Shape& shape, Occlusion& occlusion);

}  // namespace rt::render
