#include "runtime/render/ShapeCache.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/Shape.h"
#include "runtime/render/LargePictures.h"
#include "runtime/render/Occlusion.h"
#include "runtime/render/PixelCounts.h"
#include "runtime/render/RenderContext.h"
#include "runtime/render/ShapePaint.h"
#include "runtime/render/SymbolPictures.h"

namespace rt {

void Shape::RasterCache::release() {
    if (surface) cairo_surface_destroy(surface);
    surface = nullptr;
    // Let go, the picture no longer counts in its pool, which may be gone before the shape.
    if (large && pool) pool->released(bytes);
    pool = nullptr;
    bytes = 0;
}

}  // namespace rt

namespace rt::render {

namespace {

// Shapes up to this size are kept as pictures as soon as they are drawn.
constexpr double kMaxCachedPixels = 300'000;
// Larger ones up to this size (a bar across the display at four pixels a unit) are kept once
// they have been drawn twice unchanged at one scale, within a budget for all of them together
// (LargePictures): a fill or gradient of that size costs several times its copy. The largest
// (page backgrounds) are drawn directly, mostly hidden as they are, and a picture of them would
// cost more memory than their fill costs time.
constexpr double kMaxLargePixels = 1'600'000;
// Device pixels around the items for antialiasing.
constexpr double kPad = 2;

}  // namespace

}  // namespace rt::render

namespace rt::render {

namespace {

void paintItems(cairo_t* cr, const Shape& shape) {
    for (const ShapeItem& item : shape.items()) paintShapeItem(cr, item);
}

struct PictureSize {
    double originX, originY;
    int w, h;
};

PictureSize pictureSize(const Rect& b, double sx, double sy) {
    return {std::floor(b.x * sx - kPad), std::floor(b.y * sy - kPad),
            static_cast<int>(std::ceil(b.w * sx + 2 * kPad)) + 1,
            static_cast<int>(std::ceil(b.h * sy + 2 * kPad)) + 1};
}

// Fills `cache` with a picture of the shape at its scale; false when cairo cannot make one.
bool paintPicture(const Shape& shape, Shape::RasterCache& cache, double tolerance) {
    PictureSize size = pictureSize(shape.localBounds(), cache.sx, cache.sy);
    cache.originX = size.originX;
    cache.originY = size.originY;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.w, size.h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return false;
    }
    cairo_t* c = cairo_create(s);
    cairo_set_tolerance(c, tolerance);
    cairo_translate(c, -cache.originX, -cache.originY);
    cairo_scale(c, cache.sx, cache.sy);
    paintItems(c, shape);
    cairo_destroy(c);
    cairo_surface_flush(s);
    PixelCounts::rasterised(static_cast<uint64_t>(size.w) * static_cast<uint64_t>(size.h));
    cache.surface = s;
    cache.bytes = static_cast<size_t>(size.w) * static_cast<size_t>(size.h) * 4;
    return true;
}

bool sameScale(const Shape::RasterCache* c, const Shape& shape, const cairo_matrix_t& m) {
    return c && c->version == shape.version() && c->sx == m.xx && c->sy == m.yy;
}

bool whole(double v) { return v == std::floor(v); }

bool clipOnWholePixels(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_identity_matrix(cr);
    cairo_rectangle_list_t* clips = cairo_copy_clip_rectangle_list(cr);
    cairo_set_matrix(cr, &m);
    bool ok = clips->status == CAIRO_STATUS_SUCCESS;
    for (int k = 0; ok && k < clips->num_rectangles; ++k) {
        const cairo_rectangle_t& c = clips->rectangles[k];
        ok = whole(c.x) && whole(c.y) && whole(c.width) && whole(c.height);
    }
    cairo_rectangle_list_destroy(clips);
    return ok;
}

// A large shape is kept only where its picture gives the very pixels its fill gives, so that
// changing from one to the other shows nothing: it lies on whole pixels and its first item is an
// opaque rectangle under all the rest (a bar, a panel), so nothing of it is blended twice; no
// clip edge crosses a pixel.
bool keptExactly(cairo_t* cr, const Shape& shape, const cairo_matrix_t& m) {
    if (!whole(m.x0) || !whole(m.y0) || shape.items().empty() || !clipOnWholePixels(cr))
        return false;
    const ShapeItem& base = shape.items().front();
    Rect b = shape.localBounds(), r = base.bounds();
    bool solidBase = base.type == ShapeItem::Type::Rect && !(base.r > 0) &&
                     base.stroke.kind == Paint::Kind::None && opaqueFill(base.fill);
    return solidBase && r.x == b.x && r.y == b.y && r.w == b.w && r.h == b.h && whole(b.x * m.xx) &&
           whole(b.y * m.yy) && whole(b.w * m.xx) && whole(b.h * m.yy);
}

// Whether the shape is drawn as one copied picture this frame (else item by item).
bool pictured(cairo_t* cr, const Shape& shape, const cairo_matrix_t& m) {
    Rect b = shape.localBounds();
    if (m.xy != 0 || m.yx != 0 || !(m.xx > 0) || !(m.yy > 0) || !(b.w > 0) || !(b.h > 0))
        return false;
    double pixels = b.w * m.xx * b.h * m.yy;
    if (pixels <= kMaxCachedPixels) return true;
    return pixels <= kMaxLargePixels && keptExactly(cr, shape, m) &&
           sameScale(shape.rasterCache(), shape, m);
}

// The shape's picture at the current scale, made if need be; null when none can be had. A large
// one is kept only within `pool`'s budget, and not at all without a pool; a smaller one made from
// a symbol is taken from `shared`, or kept there once made.
Shape::RasterCache* pictureOf(const Shape& shape, const cairo_matrix_t& m, double tolerance,
                              LargePictures* pool, SymbolPictures* shared) {
    auto* cache = shape.rasterCache();
    if (sameScale(cache, shape, m) && cache->surface) return cache;
    Rect b = shape.localBounds();
    bool large = b.w * m.xx * b.h * m.yy > kMaxCachedPixels;
    if (!large || !sameScale(cache, shape, m)) {
        auto fresh = std::make_shared<Shape::RasterCache>();
        fresh->version = shape.version();
        fresh->sx = m.xx;
        fresh->sy = m.yy;
        shape.setRasterCache(fresh);
        cache = fresh.get();
    }
    if (large) {
        PictureSize size = pictureSize(b, m.xx, m.yy);
        if (!pool || !pool->makeRoom(static_cast<size_t>(size.w) * static_cast<size_t>(size.h) * 4))
            return nullptr;
    } else if (shared) {
        if (auto found = shared->find(shape, m.xx, m.yy, tolerance); found.surface) {
            cache->surface = found.surface;
            cache->originX = found.originX;
            cache->originY = found.originY;
            return cache;
        }
    }
    if (!paintPicture(shape, *cache, tolerance)) return nullptr;
    if (large)
        pool->hold(shape.rasterCacheRef().lock());
    else if (shared)
        shared->keep(shape, m.xx, m.yy, tolerance, cache->surface, cache->originX, cache->originY);
    return cache;
}

// A large shape drawn item by item: noted, so that drawn again unchanged it is kept.
void noteDrawn(cairo_t* cr, const Shape& shape, const cairo_matrix_t& m) {
    Rect b = shape.localBounds();
    double pixels = b.w * m.xx * b.h * m.yy;
    if (m.xy != 0 || m.yx != 0 || !(m.xx > 0) || !(m.yy > 0) || !(pixels > kMaxCachedPixels) ||
        pixels > kMaxLargePixels || !keptExactly(cr, shape, m) ||
        sameScale(shape.rasterCache(), shape, m))
        return;
    auto seen = std::make_shared<Shape::RasterCache>();
    seen->version = shape.version();
    seen->sx = m.xx;
    seen->sy = m.yy;
    shape.setRasterCache(seen);
}

}  // namespace

void drawShape(cairo_t* cr, const Shape& shape, Occlusion& occlusion) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    Rect b = shape.localBounds();
    Rect parts[2];
    double margins[2];
    if (!pictured(cr, shape, m)) {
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
            PixelCounts::rasterisedIn(cr, item.bounds());
            if (auto inner = innerBox(cr, item)) {
                if (auto shows = occlusion.showing(*inner)) {
                    paintShapeItem(cr, item, *inner, *shows);
                    continue;
                }
            }
            paintShapeItem(cr, item);
        }
        if (!occlusion.listing()) noteDrawn(cr, shape, m);
        return;
    }
    if (occlusion.listing()) {
        occlusion.list(cr, b, kPad);
        // the picture lands on whole pixels, as below
        PictureSize size = pictureSize(b, m.xx, m.yy);
        double ox = m.x0 + size.originX, oy = m.y0 + size.originY;
        Point shift{std::round(ox) - ox, std::round(oy) - oy};
        for (const ShapeItem& item : shape.items())
            for (int k = 0, n = opaqueParts(item, parts, margins); k < n; ++k)
                occlusion.cover(cr, parts[k], shift, margins[k] * cairo_get_tolerance(cr));
        return;
    }
    if (!occlusion.next()) return;
    RenderContext* context = shape.renderContext();
    LargePictures* pool = context ? &context->largePictures() : nullptr;
    SymbolPictures* shared = context ? &context->symbolPictures() : nullptr;
    Shape::RasterCache* cache = pictureOf(shape, m, cairo_get_tolerance(cr), pool, shared);
    if (!cache) {
        PixelCounts::rasterisedIn(cr, b);
        paintItems(cr, shape);
        return;
    }
    if (pool) cache->lastUse = pool->tick();
    cairo_save(cr);
    cairo_identity_matrix(cr);
    double x = std::round(m.x0 + cache->originX), y = std::round(m.y0 + cache->originY);
    cairo_set_source_surface(cr, cache->surface, x, y);
    // A picture copied to whole pixels gives the same pixels copied box by box: what later
    // paints cover is left out, and where the picture itself is opaque it is copied as it is
    // rather than blended, which gives the same pixels for less.
    PixelBox whole{static_cast<int>(x), static_cast<int>(y),
                   static_cast<int>(x) + cairo_image_surface_get_width(cache->surface),
                   static_cast<int>(y) + cairo_image_surface_get_height(cache->surface)};
    std::vector<PixelBox> shows = occlusion.showing(whole).value_or(std::vector<PixelBox>{whole});
    std::vector<PixelBox> opaque, rest;
    Occlusion::split(shows, occlusion.ownCovers(), opaque, rest);
    PixelCounts::copied(rest);
    PixelCounts::copied(opaque);
    fillBoxes(cr, rest);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    fillBoxes(cr, opaque);
    cairo_restore(cr);
}

}  // namespace rt::render
