/*
 * Shares finished pictures between shapes that carry the same symbol and are drawn at the same
 * scales and flattening tolerance. A drawing asks find first and, on a miss, hands the picture it
 * made to keep, which evicts the least recently used entries until it fits. The map, the byte
 * total and the use clock change together under one lock, and each entry owns one cairo reference
 * to its surface.
 */
#include "runtime/render/SymbolPictures.h"

#include <cairo.h>

#include <algorithm>

#include "runtime/Shape.h"

namespace rt::render {

namespace {

bool sameColor(const Color& a, const Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool samePaint(const Paint& a, const Paint& b) {
    // The stop counts must match before std::equal below, which is given no end for the second
    // list.
    if (a.kind != b.kind || !sameColor(a.color, b.color) || a.x0 != b.x0 || a.y0 != b.y0 ||
        a.x1 != b.x1 || a.y1 != b.y1 || a.stops.size() != b.stops.size())
        return false;
    return std::equal(a.stops.begin(), a.stops.end(), b.stops.begin(), [](auto& s, auto& t) {
        return s.offset == t.offset && sameColor(s.color, t.color);
    });
}

bool sameItem(const ShapeItem& a, const ShapeItem& b) {
    return a.type == b.type && a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.r == b.r &&
           a.rx == b.rx && a.ry == b.ry && a.points == b.points && a.closed == b.closed &&
           a.lineWidth == b.lineWidth && samePaint(a.fill, b.fill) && samePaint(a.stroke, b.stroke);
}

bool sameItems(const std::vector<ShapeItem>& a, const std::vector<ShapeItem>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameItem);
}

size_t bytesOf(cairo_surface_t* s) {
    // Row padding counts too: a stride of 2048 over 512 rows is 1 MiB, a sixteenth of the budget.
    return static_cast<size_t>(cairo_image_surface_get_stride(s)) *
           static_cast<size_t>(cairo_image_surface_get_height(s));
}

}  // namespace

SymbolPictures::~SymbolPictures() { dropAll(); }

SymbolPictures::Found SymbolPictures::find(const Shape& shape, double sx, double sy,
                                           double tolerance) {
    if (shape.symbol().empty()) return {};
    std::lock_guard lock(_lock);
    auto it = _entries.find(Key{shape.symbol(), sx, sy, tolerance});
    // A mismatch leaves the old entry in place; a later keep under the same key replaces it.
    if (it == _entries.end() || !sameItems(it->second.items, shape.items())) return {};
    it->second.lastUse = ++_clock;
    // The reference is taken under the lock, so an eviction on another thread cannot free the
    // surface first.
    return {cairo_surface_reference(it->second.surface), it->second.originX, it->second.originY};
}

void SymbolPictures::keep(const Shape& shape, double sx, double sy, double tolerance,
                          cairo_surface_t* surface, double originX, double originY) {
    if (shape.symbol().empty() || !surface) return;
    size_t bytes = bytesOf(surface);
    if (bytes > kBudget) return;
    std::lock_guard lock(_lock);
    Key key{shape.symbol(), sx, sy, tolerance};
    // Dropped before the budget loop, so the replaced picture's bytes are not counted against the
    // new one.
    if (auto it = _entries.find(key); it != _entries.end()) drop(it);
    while (_bytes + bytes > kBudget && !_entries.empty())
        drop(std::min_element(_entries.begin(), _entries.end(), [](auto& a, auto& b) {
            return a.second.lastUse < b.second.lastUse;
        }));
    Entry& e = _entries[key];
    e.items = shape.items();
    e.surface = cairo_surface_reference(surface);
    e.originX = originX;
    e.originY = originY;
    e.bytes = bytes;
    e.lastUse = ++_clock;
    _bytes += bytes;
}

// The caller must hold the lock, which is not recursive.
void SymbolPictures::drop(std::map<Key, Entry>::iterator it) {
    cairo_surface_destroy(it->second.surface);
    _bytes -= it->second.bytes;
    _entries.erase(it);
}

void SymbolPictures::dropAll() {
    std::lock_guard lock(_lock);
    while (!_entries.empty()) drop(_entries.begin());
}

size_t SymbolPictures::bytes() const {
    std::lock_guard lock(_lock);
    return _bytes;
}

size_t SymbolPictures::count() const {
    std::lock_guard lock(_lock);
    return _entries.size();
}

}  // namespace rt::render
