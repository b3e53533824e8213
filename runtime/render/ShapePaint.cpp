#include "runtime/render/ShapePaint.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace rt::render {

namespace {

constexpr double kPi = 3.14159265358979323846;

bool finite(double v) { return std::isfinite(v); }

// Builds the item's outline; false when the item has nothing to draw.
bool tracePath(cairo_t* cr, const ShapeItem& s) {
    switch (s.type) {
        case ShapeItem::Type::Rect: {
            if (!finite(s.x) || !finite(s.y) || !finite(s.w) || !finite(s.h) || s.w <= 0 ||
                s.h <= 0)
                return false;
            double r = finite(s.r) ? std::clamp(s.r, 0.0, std::min(s.w, s.h) / 2) : 0;
            if (r <= 0) {
                cairo_rectangle(cr, s.x, s.y, s.w, s.h);
                return true;
            }
            cairo_new_sub_path(cr);
            cairo_arc(cr, s.x + s.w - r, s.y + r, r, -kPi / 2, 0);
            cairo_arc(cr, s.x + s.w - r, s.y + s.h - r, r, 0, kPi / 2);
            cairo_arc(cr, s.x + r, s.y + s.h - r, r, kPi / 2, kPi);
            cairo_arc(cr, s.x + r, s.y + r, r, kPi, 3 * kPi / 2);
            cairo_close_path(cr);
            return true;
        }
        case ShapeItem::Type::Circle:
            if (!finite(s.x) || !finite(s.y) || !finite(s.r) || s.r <= 0) return false;
            cairo_new_sub_path(cr);
            cairo_arc(cr, s.x, s.y, s.r, 0, 2 * kPi);
            cairo_close_path(cr);
            return true;
        case ShapeItem::Type::Ellipse: {
            if (!finite(s.x) || !finite(s.y) || !finite(s.rx) || !finite(s.ry) || s.rx <= 0 ||
                s.ry <= 0)
                return false;
            // The scaled unit circle is only the path; the stroke is made after the matrix is
            // restored so that its width stays even.
            cairo_matrix_t m;
            cairo_get_matrix(cr, &m);
            cairo_translate(cr, s.x, s.y);
            cairo_scale(cr, s.rx, s.ry);
            cairo_new_sub_path(cr);
            cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
            cairo_close_path(cr);
            cairo_set_matrix(cr, &m);
            return true;
        }
        case ShapeItem::Type::Poly:
        case ShapeItem::Type::Line: {
            size_t n = s.points.size() / 2;
            if (n < 2) return false;
            for (double v : s.points)
                if (!finite(v)) return false;
            cairo_move_to(cr, s.points[0], s.points[1]);
            for (size_t i = 1; i < n; ++i) cairo_line_to(cr, s.points[2 * i], s.points[2 * i + 1]);
            if (s.type == ShapeItem::Type::Poly && s.closed) cairo_close_path(cr);
            return true;
        }
    }
    return false;
}

// A gradient whose stops are all one colour paints that colour: drawn as such it is a plain
// fill, several times cheaper to rasterise than a gradient evaluated pixel by pixel.
const Color* soleColour(const Paint& p) {
    if (p.kind == Paint::Kind::Solid) return &p.color;
    if (p.kind != Paint::Kind::Linear || p.stops.empty()) return nullptr;
    const Color& c = p.stops.front().color;
    for (const GradientStop& st : p.stops)
        if (st.color.r != c.r || st.color.g != c.g || st.color.b != c.b || st.color.a != c.a)
            return nullptr;
    return &c;
}

// Sets the paint as the source; false for no paint, or one that leaves every pixel as it was
// (a fill of alpha 0, such as a button's hit area).
bool setPaint(cairo_t* cr, const Paint& p) {
    if (p.kind == Paint::Kind::None) return false;
    if (const Color* c = soleColour(p)) {
        if (!(c->a > 0)) return false;
        cairo_set_source_rgba(cr, c->r, c->g, c->b, c->a);
        return true;
    }
    if (p.kind != Paint::Kind::Linear) return false;
    cairo_pattern_t* g = cairo_pattern_create_linear(p.x0, p.y0, p.x1, p.y1);
    for (const GradientStop& st : p.stops)
        cairo_pattern_add_color_stop_rgba(g, std::clamp(st.offset, 0.0, 1.0), st.color.r,
                                          st.color.g, st.color.b, st.color.a);
    cairo_pattern_set_extend(g, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, g);
    cairo_pattern_destroy(g);
    return true;
}

// Up to two rectangles (item units) inside a rectangle's or circle's outline; `margin` is how
// many flattening tolerances a flattened curve may cut into them.
int insideParts(const ShapeItem& item, Rect parts[2], double& margin) {
    margin = 0;
    switch (item.type) {
        case ShapeItem::Type::Rect: {
            if (!finite(item.x) || !finite(item.y) || !finite(item.w) || !finite(item.h) ||
                item.w <= 0 || item.h <= 0)
                return 0;
            double r = finite(item.r) ? std::clamp(item.r, 0.0, std::min(item.w, item.h) / 2) : 0;
            if (r <= 0) {
                parts[0] = {item.x, item.y, item.w, item.h};
                return 1;
            }
            // the rounded corners left out: a wide band and a tall one
            parts[0] = {item.x, item.y + r, item.w, item.h - 2 * r};
            parts[1] = {item.x + r, item.y, item.w - 2 * r, item.h};
            return 2;
        }
        case ShapeItem::Type::Circle: {
            if (!finite(item.x) || !finite(item.y) || !finite(item.r) || item.r <= 0) return 0;
            double h = item.r / std::sqrt(2.0);
            parts[0] = {item.x - h, item.y - h, 2 * h, 2 * h};
            // its corners lie on the circle, which is drawn as chords
            margin = 2;
            return 1;
        }
        default:
            return 0;
    }
}

}  // namespace

bool opaqueFill(const Paint& p) {
    switch (p.kind) {
        case Paint::Kind::None:
            return false;
        case Paint::Kind::Solid:
            return p.color.a >= 1;
        case Paint::Kind::Linear:
            if (p.stops.empty()) return false;
            for (const GradientStop& st : p.stops)
                if (!(st.color.a >= 1)) return false;
            return true;
    }
    return false;
}

int opaqueParts(const ShapeItem& item, Rect parts[2], double margins[2]) {
    margins[0] = margins[1] = 0;
    if (item.type == ShapeItem::Type::Line || !opaqueFill(item.fill)) return 0;
    int n = insideParts(item, parts, margins[0]);
    margins[1] = margins[0];
    return n;
}

void fillBoxes(cairo_t* cr, const std::vector<PixelBox>& boxes) {
    if (boxes.empty()) return;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    for (const PixelBox& b : boxes) cairo_rectangle(cr, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
    cairo_fill(cr);
    cairo_set_matrix(cr, &m);
}

std::optional<PixelBox> innerBox(cairo_t* cr, const ShapeItem& item) {
    if (item.fill.kind == Paint::Kind::None) return std::nullopt;
    Rect parts[2];
    double margin = 0;
    int n = insideParts(item, parts, margin);
    if (n == 0) return std::nullopt;
    Rect r = n == 2 && parts[1].w * parts[1].h > parts[0].w * parts[0].h ? parts[1] : parts[0];
    double in =
        item.lineWidth > 0 && finite(item.lineWidth) && item.stroke.kind != Paint::Kind::None
            ? item.lineWidth / 2
            : 0;
    r = {r.x + in, r.y + in, r.w - 2 * in, r.h - 2 * in};
    // a pixel to spare around it: the fill's own rounding of its edges stays outside
    return Occlusion::inside(cr, r, {}, margin * cairo_get_tolerance(cr) + 1);
}

void paintShapeItem(cairo_t* cr, const ShapeItem& item, const PixelBox& inner,
                    const std::vector<PixelBox>& showing) {
    cairo_new_path(cr);
    if (!tracePath(cr, item)) return;
    if (setPaint(cr, item.fill)) {
        // The fill around the inner box, in four bands: each one rectangle of clip on whole
        // pixels, which leaves every pixel as the whole fill has it (a clip of many boxes would
        // cut the outline at every box and shade its edge differently).
        double cx0, cy0, cx1, cy1;
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        cairo_identity_matrix(cr);
        cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
        int x0 = static_cast<int>(std::floor(cx0)), y0 = static_cast<int>(std::floor(cy0));
        int x1 = static_cast<int>(std::ceil(cx1)), y1 = static_cast<int>(std::ceil(cy1));
        const PixelBox bands[4] = {{x0, y0, x1, inner.y0},
                                   {x0, inner.y1, x1, y1},
                                   {x0, inner.y0, inner.x0, inner.y1},
                                   {inner.x1, inner.y0, x1, inner.y1}};
        cairo_path_t* path = nullptr;
        for (const PixelBox& band : bands) {
            if (band.empty()) continue;
            if (!path) {
                cairo_set_matrix(cr, &m);
                path = cairo_copy_path(cr);
                cairo_identity_matrix(cr);
            }
            cairo_save(cr);
            cairo_new_path(cr);
            cairo_rectangle(cr, band.x0, band.y0, band.x1 - band.x0, band.y1 - band.y0);
            cairo_clip(cr);
            cairo_set_matrix(cr, &m);
            cairo_append_path(cr, path);
            cairo_fill(cr);
            cairo_restore(cr);
        }
        if (path) cairo_path_destroy(path);
        cairo_set_matrix(cr, &m);
        fillBoxes(cr, showing);
    }
    cairo_new_path(cr);
    if (item.lineWidth > 0 && finite(item.lineWidth) && tracePath(cr, item) &&
        setPaint(cr, item.stroke)) {
        cairo_set_line_width(cr, item.lineWidth);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
}

void paintShapeItem(cairo_t* cr, const ShapeItem& item) {
    cairo_new_path(cr);
    if (!tracePath(cr, item)) return;
    // A line is never filled: its points need not enclose anything.
    bool filled = item.type != ShapeItem::Type::Line && setPaint(cr, item.fill);
    if (filled) cairo_fill_preserve(cr);
    if (item.lineWidth > 0 && finite(item.lineWidth) && setPaint(cr, item.stroke)) {
        cairo_set_line_width(cr, item.lineWidth);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke_preserve(cr);
    }
    cairo_new_path(cr);
}

}  // namespace rt::render
