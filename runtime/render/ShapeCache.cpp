#include "runtime/render/ShapeCache.h"

#include <cairo.h>

#include <cmath>

#include "runtime/Shape.h"
#include "runtime/render/Occlusion.h"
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

void drawShape(cairo_t* cr, const Shape& shape, Occlusion& occlusion) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    Rect b = shape.localBounds();
    double pixels = b.w * m.xx * b.h * m.yy;
    bool cacheable = m.xy == 0 && m.yx == 0 && m.xx > 0 && m.yy > 0 && b.w > 0 && b.h > 0 &&
                     pixels <= kMaxCachedPixels;
    Rect parts[2];
    double margins[2];
    if (!cacheable) {
        // Item by item, so that a large fill under another (a card's shadow) is left out where
        // the item above covers it.
        for (const ShapeItem& item : shape.items()) {
            if (occlusion.listing()) {
                occlusion.list(cr, item.bounds(), kPad);
                for (int k = 0, n = opaqueParts(item, parts, margins); k < n; ++k)
                    occlusion.cover(cr, parts[k], {}, margins[k] * cairo_get_tolerance(cr));
                continue;
            }
            if (!occlusion.next()) continue;
            if (auto inner = innerBox(cr, item)) {
                if (auto shows = occlusion.showing(*inner)) {
                    paintShapeItem(cr, item, *inner, *shows);
                    continue;
                }
            }
            paintShapeItem(cr, item);
        }
        return;
    }
    if (occlusion.listing()) {
        occlusion.list(cr, b, kPad);
        // the picture lands on whole pixels, as below
        double ox = m.x0 + std::floor(b.x * m.xx - kPad), oy = m.y0 + std::floor(b.y * m.yy - kPad);
        Point shift{std::round(ox) - ox, std::round(oy) - oy};
        for (const ShapeItem& item : shape.items())
            for (int k = 0, n = opaqueParts(item, parts, margins); k < n; ++k)
                occlusion.cover(cr, parts[k], shift, margins[k] * cairo_get_tolerance(cr));
        return;
    }
    if (!occlusion.next()) return;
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
    double x = std::round(m.x0 + cache->originX), y = std::round(m.y0 + cache->originY);
    cairo_set_source_surface(cr, cache->surface, x, y);
    // A picture copied to whole pixels gives the same pixels copied box by box: what later
    // paints cover is left out.
    PixelBox whole{static_cast<int>(x), static_cast<int>(y),
                   static_cast<int>(x) + cairo_image_surface_get_width(cache->surface),
                   static_cast<int>(y) + cairo_image_surface_get_height(cache->surface)};
    if (auto shows = occlusion.showing(whole))
        fillBoxes(cr, *shows);
    else
        cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace rt::render
