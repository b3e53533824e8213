#pragma once
#include "runtime/Symbols.h"

typedef struct _cairo cairo_t;

namespace rt::render {

// Fills and strokes one vector item in the current user space of `cr`.
void paintShapeItem(cairo_t* cr, const ShapeItem& item);

}  // namespace rt::render
