#pragma once
#include <cstddef>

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

// Gives up the pictures of large shapes, wherever their shapes are (low memory).
void dropLargePictures();
// What the pictures of large shapes hold now, in bytes; never above the budget of 16 MB.
size_t largePictureBytes();

}  // namespace rt::render
