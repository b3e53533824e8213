#include "runtime/render/ShapeCache.h"

#include <cairo.h>

#include <cmath>

#include "runtime/Shape.h"
#include "runtime/render/ShapePaint.h"

namespace rt {

struct Shape::RasterCache {
    unsigned version = 0;
    double sx = 0, sy = 0;
    double originX = 0, originY = 0;  // the picture's top left, device units from the node's origin
    cairo_surface_t* surface = nullptr;
    ~RasterCache() {
        if (surface) cairo_surface_destroy(surface);
    }
};

}  // namespace rt

namespace rt::render {

namespace {

// Larger shapes (page backgrounds) are drawn directly: a picture of them would cost more memory
// than their fill costs time.
constexpr double kMaxCachedPixels = 300'000;
// Device pixels around the items for antialiasing.
constexpr double kPad = 2;

void paintItems(cairo_t* cr, const Shape& shape) {
    for (const ShapeItem& item : shape.items()) paintShapeItem(cr, item);
}

std::shared_ptr<Shape::RasterCache> makeCache(const Shape& shape, double sx, double sy,
                                              double tolerance) {
    Rect b = shape.localBounds();
    auto cache = std::make_shared<Shape::RasterCache>();
    cache->version = shape.version();
    cache->sx = sx;
    cache->sy = sy;
    cache->originX = std::floor(b.x * sx - kPad);
    cache->originY = std::floor(b.y * sy - kPad);
    int w = static_cast<int>(std::ceil(b.w * sx + 2 * kPad)) + 1;
    int h = static_cast<int>(std::ceil(b.h * sy + 2 * kPad)) + 1;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_t* c = cairo_create(s);
    cairo_set_tolerance(c, tolerance);
    cairo_translate(c, -cache->originX, -cache->originY);
    cairo_scale(c, sx, sy);
    paintItems(c, shape);
    cairo_destroy(c);
    cairo_surface_flush(s);
    cache->surface = s;
    return cache;
}

}  // namespace

void drawShape(cairo_t* cr, const Shape& shape) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    Rect b = shape.localBounds();
    double pixels = b.w * m.xx * b.h * m.yy;
    bool cacheable = m.xy == 0 && m.yx == 0 && m.xx > 0 && m.yy > 0 && b.w > 0 && b.h > 0 &&
                     pixels <= kMaxCachedPixels;
    if (!cacheable) {
        paintItems(cr, shape);
        return;
    }
    auto* cache = shape.rasterCache();
    if (!cache || cache->version != shape.version() || cache->sx != m.xx || cache->sy != m.yy) {
        auto fresh = makeCache(shape, m.xx, m.yy, cairo_get_tolerance(cr));
        if (!fresh) {
            paintItems(cr, shape);
            return;
        }
        shape.setRasterCache(fresh);
        cache = fresh.get();
    }
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, cache->surface, std::round(m.x0 + cache->originX),
                             std::round(m.y0 + cache->originY));
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace rt::render
