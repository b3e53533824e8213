#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace rt {

// A position in design units cut to a whole number, as the app's gesture code counts them. A
// pointer so far off the display that it means nothing is held at a billion units either way,
// so the conversion cannot overflow and neither can the difference of two such numbers.
inline int wholeUnits(double v) {
    constexpr double kFarthest = 1e9;
    if (!(v == v)) return 0;
    return static_cast<int>(std::trunc(std::clamp(v, -kFarthest, kFarthest)));
}

struct Point {
    double x = 0;
    double y = 0;
};

struct Rect {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    bool empty() const { return w <= 0 && h <= 0; }
    bool contains(double px, double py) const {
        return px >= x && py >= y && px <= x + w && py <= y + h;
    }
    Rect united(const Rect& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        double x0 = std::min(x, o.x), y0 = std::min(y, o.y);
        double x1 = std::max(x + w, o.x + o.w), y1 = std::max(y + h, o.y + o.h);
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

// A 2D transform without rotation: the only transforms the content uses are position and scale.
struct Transform {
    double sx = 1, sy = 1, tx = 0, ty = 0;
    Point apply(Point p) const { return {p.x * sx + tx, p.y * sy + ty}; }
    Point invert(Point p) const {
        return {sx != 0 ? (p.x - tx) / sx : 0, sy != 0 ? (p.y - ty) / sy : 0};
    }
    Rect apply(const Rect& r) const {
        Point a = apply(Point{r.x, r.y});
        Point b = apply(Point{r.x + r.w, r.y + r.h});
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    }
    // this ∘ child: first child, then this.
    Transform then(const Transform& child) const {
        return {sx * child.sx, sy * child.sy, tx + child.tx * sx, ty + child.ty * sy};
    }
};

struct Color {
    double r = 0, g = 0, b = 0, a = 1;
    // "#RGB", "#RRGGBB" or "#RRGGBBAA"; returns false on anything else.
    static bool parse(const std::string& text, Color& out);
};

}  // namespace rt
