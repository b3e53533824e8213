/*
 * Parses colour texts, measures the box a shape covers with its stroke, and names event types for
 * printing. The three jobs share no state and do not call one another.
 */
#include "runtime/Geometry.h"

#include <cmath>

#include "runtime/Events.h"
#include "runtime/Symbols.h"

namespace rt {

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool Color::parse(const std::string& text, Color& out) {
    if (text.empty() || text[0] != '#') return false;
    std::string h = text.substr(1);
    // Checking every digit first means byte() below never meets the -1 of hexDigit. On any failure
    // `out` is left as it was.
    for (char c : h)
        if (hexDigit(c) < 0) return false;
    // "#f80" becomes "ff8800": red 1, green 136/255 (about 0.53), blue 0, and alpha 1 as no fourth
    // pair is given.
    if (h.size() == 3) h = {h[0], h[0], h[1], h[1], h[2], h[2]};
    if (h.size() != 6 && h.size() != 8) return false;
    auto byte = [&](size_t i) { return (hexDigit(h[i]) * 16 + hexDigit(h[i + 1])) / 255.0; };
    out = {byte(0), byte(2), byte(4), h.size() == 8 ? byte(6) : 1.0};
    return true;
}

Rect ShapeItem::bounds() const {
    // Half the stroke's width falls outside the outline. A circle of radius 10 at (50, 50) with a
    // line width of 4 gives {38, 38, 24, 24}.
    double pad = stroke.kind != Paint::Kind::None ? lineWidth / 2 : 0;
    Rect r;
    switch (type) {
        case Type::Rect:
            r = {x, y, w, h};
            break;
        case Type::Circle:
            // The local Rect `r` hides the radius member, hence `this->r`.
            r = {x - this->r, y - this->r, 2 * this->r, 2 * this->r};
            break;
        case Type::Ellipse:
            r = {x - rx, y - ry, 2 * rx, 2 * ry};
            break;
        case Type::Poly:
        case Type::Line: {
            // Without one whole point the result is an empty Rect, with no stroke padding added.
            if (points.size() < 2) return {};
            double x0 = points[0], x1 = points[0], y0 = points[1], y1 = points[1];
            // Coordinates alternate x and y; an unpaired last number is ignored.
            for (size_t i = 0; i + 1 < points.size(); i += 2) {
                x0 = std::min(x0, points[i]);
                x1 = std::max(x1, points[i]);
                y0 = std::min(y0, points[i + 1]);
                y1 = std::max(y1, points[i + 1]);
            }
            r = {x0, y0, x1 - x0, y1 - y0};
            break;
        }
    }
    return {r.x - pad, r.y - pad, r.w + 2 * pad, r.h + 2 * pad};
}

const char* eventTypeName(EventType type) {
    switch (type) {
        case EventType::PointerDown:
            return "pointerDown";
        case EventType::PointerMove:
            return "pointerMove";
        case EventType::PointerUp:
            return "pointerUp";
        case EventType::Click:
            return "click";
        case EventType::KeyDown:
            return "keyDown";
        case EventType::Activate:
            return "activate";
        case EventType::Deactivate:
            return "deactivate";
        case EventType::NamedKey:
            return "namedKey";
        case EventType::Wheel:
            return "wheel";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}

}  // namespace rt
