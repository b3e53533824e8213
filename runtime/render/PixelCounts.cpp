/*
 * Adds up the pixel areas that drawing reports, for whichever counters the current thread points
 * at. A scope object sets that pointer and puts the earlier one back, and the counting calls made
 * in between add to it, or do nothing while it is null. Boxes in user units are first mapped to
 * device pixels and cut to the clip.
 */
#include "runtime/render/PixelCounts.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "runtime/render/Occlusion.h"

namespace rt::render {

namespace {

thread_local PixelCounts* t_counts = nullptr;

// Far beyond any target cairo can hold, so that an unbounded clip still gives a finite box.
constexpr double kLimit = 1 << 20;

void toDevice(cairo_t* cr, double& x0, double& y0, double& x1, double& y1) {
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    // A negative scale swaps the corners.
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
}

}  // namespace

PixelCounts::Counting::Counting(PixelCounts* counts) : _previous(t_counts) {
    if (counts) t_counts = counts;
}

// Nested scopes must end in reverse order, on the thread that began them.
PixelCounts::Counting::~Counting() { t_counts = _previous; }

uint64_t PixelCounts::pixelsIn(cairo_t* cr, const Rect& box) {
    // Written as negations so that a NaN size also gives 0.
    if (!(box.w > 0) || !(box.h > 0)) return 0;
    double x0 = box.x, y0 = box.y, x1 = box.x + box.w, y1 = box.y + box.h;
    toDevice(cr, x0, y0, x1, y1);
    double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    toDevice(cr, cx0, cy0, cx1, cy1);
    // Rounding out turns a span of 1.2 to 3.5 into 1 to 4, three pixels.
    x0 = std::clamp(std::floor(std::max(x0, cx0)), -kLimit, kLimit);
    y0 = std::clamp(std::floor(std::max(y0, cy0)), -kLimit, kLimit);
    x1 = std::clamp(std::ceil(std::min(x1, cx1)), -kLimit, kLimit);
    y1 = std::clamp(std::ceil(std::min(y1, cy1)), -kLimit, kLimit);
    // A box outside the clip ends up inverted; its negative width must not reach the unsigned
    // cast.
    if (!(x1 > x0) || !(y1 > y0)) return 0;
    return static_cast<uint64_t>(x1 - x0) * static_cast<uint64_t>(y1 - y0);
}

void PixelCounts::rasterisedIn(cairo_t* cr, const Rect& box) {
    if (t_counts) rasterised(pixelsIn(cr, box));
}

void PixelCounts::copiedIn(cairo_t* cr, const Rect& box) {
    if (t_counts) t_counts->_copied.fetch_add(pixelsIn(cr, box), std::memory_order_relaxed);
}

void PixelCounts::rasterised(uint64_t pixels) {
    if (t_counts) t_counts->_rasterised.fetch_add(pixels, std::memory_order_relaxed);
}

void PixelCounts::copied(const std::vector<PixelBox>& boxes) {
    if (t_counts) t_counts->_copied.fetch_add(areaOf(boxes), std::memory_order_relaxed);
}

uint64_t PixelCounts::areaOf(const std::vector<PixelBox>& boxes) {
    // Overlapping boxes count twice.
    uint64_t n = 0;
    for (const PixelBox& b : boxes)
        if (!b.empty())
            n += static_cast<uint64_t>(b.x1 - b.x0) * static_cast<uint64_t>(b.y1 - b.y0);
    return n;
}

}  // namespace rt::render
