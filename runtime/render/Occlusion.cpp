/*
 * Works out which device pixels of each paint stay visible beneath later opaque ones, using
 * cairo's integer regions. The listing walk appends to _paints and _covers; finishListing rewinds
 * the counters, and the drawing walk calls next once per paint, so an index must mean the same
 * paint in both walks. box, ownCovers and showing read the index that next has set, so they come
 * after it. Boxes of marks are rounded outward and opaque boxes inward, so that rounding costs
 * extra drawing rather than lost pixels.
 */
#include "runtime/render/Occlusion.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace rt::render {

namespace {

// Far enough for any target, near enough for an int.
constexpr double kFar = 1 << 28;

// Clamped before the cast, because converting a double outside int's range is undefined; NaN takes
// the negative limit. At 1 << 28, a width or a padded edge still fits: 2^28 + 2^28 = 2^29.
int whole(double v, bool up) {
    if (!std::isfinite(v)) return v > 0 ? static_cast<int>(kFar) : -static_cast<int>(kFar);
    v = std::clamp(v, -kFar, kFar);
    return static_cast<int>(up ? std::ceil(v) : std::floor(v));
}

cairo_rectangle_int_t cairoRect(const PixelBox& b) {
    return {b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
}

}  // namespace

void Occlusion::finishListing() {
    _mode = Mode::Drawing;
    _translucent = 0;
    _next = 0;
    _skipped = _partial = 0;
}

// All four corners are mapped, so a rotated or mirrored box is still enclosed. Edges at 10.2 and
// 20.1 give [10, 21).
PixelBox Occlusion::deviceBox(cairo_t* cr, const Rect& r) {
    double xs[2] = {r.x, r.x + r.w}, ys[2] = {r.y, r.y + r.h};
    double x0 = kFar, y0 = kFar, x1 = -kFar, y1 = -kFar;
    for (double x : xs)
        for (double y : ys) {
            double dx = x, dy = y;
            cairo_user_to_device(cr, &dx, &dy);
            x0 = std::min(x0, dx);
            x1 = std::max(x1, dx);
            y0 = std::min(y0, dy);
            y1 = std::max(y1, dy);
        }
    return {whole(x0, false), whole(y0, false), whole(x1, true), whole(y1, true)};
}

// The identity matrix makes cairo report the clip in device pixels; the clip itself is unaffected,
// and the caller's matrix is put back.
PixelBox Occlusion::clipBox(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_identity_matrix(cr);
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    cairo_set_matrix(cr, &m);
    return {whole(x0, false), whole(y0, false), whole(x1, true), whole(y1, true)};
}

std::optional<PixelBox> Occlusion::inside(cairo_t* cr, const Rect& r, Point shift, double margin) {
    // Written as a negation so that NaN sizes are turned away too.
    if (!(r.w > 0) || !(r.h > 0)) return std::nullopt;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0) return std::nullopt;
    double x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    // A negative scale maps the left edge to the right, so the corners are put back in order.
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    x0 += shift.x + margin;
    x1 += shift.x - margin;
    y0 += shift.y + margin;
    y1 += shift.y - margin;
    // Only pixels wholly inside the clip are wholly painted. The clip is a rectangle (the
    // display, masks); anything else has no inside here.
    cairo_identity_matrix(cr);
    cairo_rectangle_list_t* clips = cairo_copy_clip_rectangle_list(cr);
    cairo_set_matrix(cr, &m);
    bool one = clips->status == CAIRO_STATUS_SUCCESS && clips->num_rectangles == 1;
    if (one) {
        const cairo_rectangle_t& c = clips->rectangles[0];
        x0 = std::max(x0, c.x);
        y0 = std::max(y0, c.y);
        x1 = std::min(x1, c.x + c.width);
        y1 = std::min(y1, c.y + c.height);
    }
    cairo_rectangle_list_destroy(clips);
    if (!one) return std::nullopt;
    // Rounded inward, as a partly covered pixel is not opaque: edges 10.3 and 20.6 with margin 0.2
    // become 10.5 and 20.4, giving [11, 20).
    PixelBox b{whole(x0, true), whole(y0, true), whole(x1, false), whole(y1, false)};
    if (b.empty()) return std::nullopt;
    return b;
}

void Occlusion::list(cairo_t* cr, const Rect& box, double pad) {
    if (_mode != Mode::Listing) return;
    PixelBox b = deviceBox(cr, box);
    int p = whole(pad, true);
    // only what lies inside the clip can show
    PixelBox c = clipBox(cr);
    // Pushed even when the clip leaves nothing, to keep the numbering in step; next then skips the
    // empty box.
    _paints.push_back({std::max(b.x0 - p, c.x0), std::max(b.y0 - p, c.y0), std::min(b.x1 + p, c.x1),
                       std::min(b.y1 + p, c.y1)});
}

void Occlusion::cover(cairo_t* cr, const Rect& opaque, Point shift, double margin) {
    if (_mode != Mode::Listing || _translucent > 0 || _paints.empty()) return;
    // Paint indices only grow here, which keeps _covers sorted for the binary searches below.
    if (auto b = inside(cr, opaque, shift, margin)) _covers.push_back({_paints.size() - 1, *b});
}

bool Occlusion::next() {
    if (_mode != Mode::Drawing) return true;
    _current = _next++;
    _partialCounted = false;
    // a walk that strays from the listing draws everything it meets
    if (_current >= _paints.size()) return true;
    const PixelBox& b = _paints[_current];
    if (b.empty()) {
        ++_skipped;
        return false;
    }
    // No value means nothing hides the paint; an empty list means it is wholly hidden.
    auto shows = uncovered(b);
    if (shows && shows->empty()) {
        ++_skipped;
        return false;
    }
    return true;
}

PixelBox Occlusion::box() const {
    if (_mode != Mode::Drawing || _current >= _paints.size()) {
        int far = static_cast<int>(kFar);
        return {-far, -far, far, far};
    }
    return _paints[_current];
}

std::vector<PixelBox> Occlusion::ownCovers() const {
    std::vector<PixelBox> own;
    if (_mode != Mode::Drawing || _current >= _paints.size()) return own;
    auto [first, last] =
        std::equal_range(_covers.begin(), _covers.end(), Cover{_current, {}},
                         [](const Cover& a, const Cover& b) { return a.paint < b.paint; });
    for (auto c = first; c != last; ++c) own.push_back(c->box);
    return own;
}

namespace {

// The union merges overlapping boxes, so no pixel is counted twice. The caller destroys the
// region.
cairo_region_t* regionOf(const std::vector<PixelBox>& boxes) {
    cairo_region_t* r = cairo_region_create();
    for (const PixelBox& b : boxes) {
        cairo_rectangle_int_t c = cairoRect(b);
        cairo_region_union_rectangle(r, &c);
    }
    return r;
}

std::vector<PixelBox> boxesOf(cairo_region_t* r) {
    std::vector<PixelBox> out;
    int n = cairo_region_num_rectangles(r);
    out.reserve(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        cairo_rectangle_int_t c;
        cairo_region_get_rectangle(r, k, &c);
        out.push_back({c.x, c.y, c.x + c.width, c.y + c.height});
    }
    return out;
}

}  // namespace

void Occlusion::split(const std::vector<PixelBox>& area, const std::vector<PixelBox>& by,
                      std::vector<PixelBox>& inside, std::vector<PixelBox>& outside) {
    if (by.empty()) {
        inside.clear();
        outside = area;
        return;
    }
    cairo_region_t* in = regionOf(area);
    // Copied first, because the intersection changes its region in place.
    cairo_region_t* out = cairo_region_copy(in);
    cairo_region_t* cut = regionOf(by);
    cairo_region_intersect(in, cut);
    cairo_region_subtract(out, cut);
    inside = boxesOf(in);
    outside = boxesOf(out);
    cairo_region_destroy(in);
    cairo_region_destroy(out);
    cairo_region_destroy(cut);
}

std::optional<std::vector<PixelBox>> Occlusion::showing(const PixelBox& area) {
    auto parts = uncovered(area);
    // Counted once per paint, however many areas are asked about; next resets the flag.
    if (parts && !parts->empty() && !_partialCounted) {
        ++_partial;
        _partialCounted = true;
    }
    return parts;
}

std::optional<std::vector<PixelBox>> Occlusion::uncovered(const PixelBox& area) const {
    if (_mode != Mode::Drawing || _current >= _paints.size() || area.empty()) return std::nullopt;
    // Starts past the paint's own covers: with cover indices 0, 2, 2, 5 and current paint 2, the
    // search begins at 5.
    auto first = std::upper_bound(_covers.begin(), _covers.end(), _current,
                                  [](size_t p, const Cover& c) { return p < c.paint; });
    cairo_region_t* shown = nullptr;
    for (auto c = first; c != _covers.end(); ++c) {
        if (!c->box.overlaps(area)) continue;
        // The region is made only at the first overlap, so an unhidden paint costs no allocation
        // and returns no value.
        if (!shown) {
            cairo_rectangle_int_t r = cairoRect(area);
            shown = cairo_region_create_rectangle(&r);
        }
        cairo_rectangle_int_t r = cairoRect(c->box);
        cairo_region_subtract_rectangle(shown, &r);
        if (cairo_region_is_empty(shown)) break;
    }
    if (!shown) return std::nullopt;
    std::vector<PixelBox> parts = boxesOf(shown);
    cairo_region_destroy(shown);
    return parts;
}

}  // namespace rt::render
