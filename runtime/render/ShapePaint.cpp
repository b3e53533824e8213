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

// Sets the paint as the source; false for no paint.
bool setPaint(cairo_t* cr, const Paint& p) {
    switch (p.kind) {
        case Paint::Kind::None:
            return false;
        case Paint::Kind::Solid:
            cairo_set_source_rgba(cr, p.color.r, p.color.g, p.color.b, p.color.a);
            return true;
        case Paint::Kind::Linear: {
            if (p.stops.empty()) return false;
            cairo_pattern_t* g = cairo_pattern_create_linear(p.x0, p.y0, p.x1, p.y1);
            for (const GradientStop& st : p.stops)
                cairo_pattern_add_color_stop_rgba(g, std::clamp(st.offset, 0.0, 1.0), st.color.r,
                                                  st.color.g, st.color.b, st.color.a);
            cairo_pattern_set_extend(g, CAIRO_EXTEND_PAD);
            cairo_set_source(cr, g);
            cairo_pattern_destroy(g);
            return true;
        }
    }
    return false;
}

}  // namespace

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
