/*
 * Holds a list of drawing items with their joined bounds, so asking for the bounds walks nothing.
 * Each change to the items ends in changed(), which raises the version, drops the cached picture
 * and asks for a redraw.
 */
#include "runtime/Shape.h"

#include <cmath>

namespace rt {

Shape::Shape() : Node(NodeKind::Shape) { setMouseEnabled(false); }

void Shape::setItems(std::vector<ShapeItem> items) {
    _items = std::move(items);
    _bounds = {};
    for (auto& i : _items) _bounds = _bounds.united(i.bounds());
    changed();
}

void Shape::addItem(ShapeItem item) {
    _bounds = _bounds.united(item.bounds());
    _items.push_back(std::move(item));
    changed();
}

void Shape::clear() {
    _items.clear();
    _bounds = {};
    changed();
}

void Shape::changed() {
    ++_version;
    _raster.reset();
    markDirty();
}

void Shape::drawCircle(double cx, double cy, double r, Color fill) {
    ShapeItem c;
    c.type = ShapeItem::Type::Circle;
    c.x = cx;
    c.y = cy;
    c.r = r;
    c.fill.kind = Paint::Kind::Solid;
    c.fill.color = fill;
    addItem(std::move(c));
}

void Shape::drawRect(double x, double y, double w, double h, Color fill, double radius) {
    ShapeItem rect;
    rect.type = ShapeItem::Type::Rect;
    rect.x = x;
    rect.y = y;
    rect.w = w;
    rect.h = h;
    rect.r = radius;
    rect.fill.kind = Paint::Kind::Solid;
    rect.fill.color = fill;
    addItem(std::move(rect));
}

Rect Shape::localBounds() const { return _bounds; }

bool Shape::hitContent(double lx, double ly) const {
    for (auto& i : _items) {
        switch (i.type) {
            case ShapeItem::Type::Circle:
                if (std::hypot(lx - i.x, ly - i.y) <= i.r) return true;
                break;
            case ShapeItem::Type::Ellipse: {
                // A flat ellipse is never hit, which also keeps the division below from dividing
                // by zero.
                if (i.rx <= 0 || i.ry <= 0) break;
                // Scales the ellipse to a unit circle: with radii 10 and 5, a point 6 across and 3
                // down gives 0.36 + 0.36, a hit.
                double dx = (lx - i.x) / i.rx, dy = (ly - i.y) / i.ry;
                if (dx * dx + dy * dy <= 1) return true;
                break;
            }
            // Other types go by their box, so a point in the cut corner of a rounded rectangle
            // still hits.
            default:
                if (i.bounds().contains(lx, ly)) return true;
        }
    }
    return false;
}

}  // namespace rt
