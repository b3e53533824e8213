/*
 * Flattens a node tree into entries of a digest and a padded box, and compares two such lists to
 * find the area to redraw. Both forms of `of` start a Builder at the root; it passes the
 * accumulated transform, opacity and group down the tree and appends entries for text, shape and
 * bitmap nodes. `damage` matches entries by position from both ends, so it relies on their being
 * in painting order. Entries compare by digest alone: a change that is not mixed in gives no
 * damage.
 */
#include "runtime/render/DisplayList.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <string_view>

#include "runtime/Bitmap.h"
#include "runtime/Button.h"
#include "runtime/Shape.h"
#include "runtime/Stage.h"
#include "runtime/TextField.h"

namespace rt::render {

namespace {

// A running 64-bit hash in which order counts, so fields must be mixed in the same order for each
// list.
struct Digest {
    uint64_t h = 0xcbf29ce484222325ull;
    void mix(uint64_t v) {
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h *= 0x100000001b3ull;
    }
    // 0.0 and -0.0 are equal but differ in their bits; both are mixed as 0.0, so a change of sign
    // alone causes no redraw.
    void mix(double v) { mix(std::bit_cast<uint64_t>(v == 0 ? 0.0 : v)); }
    void mix(bool v) { mix(static_cast<uint64_t>(v)); }
    void mix(int v) { mix(static_cast<uint64_t>(static_cast<int64_t>(v))); }
    // std::hash promises equal results only within one run of the program, so digests must not be
    // stored or compared across runs.
    void mix(std::string_view s) { mix(static_cast<uint64_t>(std::hash<std::string_view>{}(s))); }
    void mix(const Color& c) {
        mix(c.r);
        mix(c.g);
        mix(c.b);
        mix(c.a);
    }
    void mix(const Paint& p) {
        mix(static_cast<int>(p.kind));
        // Colours and stops left over in an unused paint must not count as a change.
        if (p.kind == Paint::Kind::None) return;
        mix(p.color);
        for (double v : {p.x0, p.y0, p.x1, p.y1}) mix(v);
        for (const auto& s : p.stops) {
            mix(s.offset);
            mix(s.color);
        }
    }
};

// The same test the renderer makes before it draws a node.
bool drawable(const Node& n) {
    return n.visible() && n.alpha() > 0 && std::isfinite(n.alpha()) && std::isfinite(n.x()) &&
           std::isfinite(n.y()) && std::isfinite(n.scaleX()) && std::isfinite(n.scaleY()) &&
           n.scaleX() != 0 && n.scaleY() != 0;
}

void mixText(Digest& d, const TextField& t) {
    const TextStyle& st = t.style();
    d.mix(std::string_view(st.text));
    d.mix(std::string_view(st.font));
    d.mix(st.size);
    d.mix(st.color);
    d.mix(st.width);
    d.mix(st.height);
    d.mix(static_cast<int>(st.align));
    d.mix(static_cast<int>(st.valign));
    d.mix(st.bold);
    d.mix(st.multiline);
    d.mix(st.background.has_value());
    if (st.background) d.mix(*st.background);
    d.mix(st.border.has_value());
    if (st.border) d.mix(*st.border);
    const Stage* stage = t.stage();
    // The caret counts only while this input field has the stage's focus; moving it in another
    // field leaves the digest alone.
    bool caret = t.isInput() && stage && stage->focus() == &t;
    d.mix(caret);
    if (caret) d.mix(static_cast<uint64_t>(t.caret()));
}

void mixShape(Digest& d, const Shape& s) {
    for (const ShapeItem& it : s.items()) {
        d.mix(static_cast<int>(it.type));
        for (double v : {it.x, it.y, it.w, it.h, it.r, it.rx, it.ry, it.lineWidth}) d.mix(v);
        for (double v : it.points) d.mix(v);
        d.mix(it.closed);
        d.mix(it.fill);
        d.mix(it.stroke);
    }
}

class Builder {
  public:
    explicit Builder(std::vector<DisplayList::Entry>& out) : _out(out) {}

    // `parent` and `alpha` are what the ancestors add up to. A node that fails the test takes its
    // whole subtree out of the list.
    void node(const Node& n, const Transform& parent, double alpha, uint64_t group) {
        if (!drawable(n)) return;
        Transform t = parent.then(n.localTransform());
        // Opacity above 1 counts as 1: under a parent at 0.5, a node at 0.4 gets 0.2 and a node at
        // 3 gets 0.5.
        double a = alpha * std::min(1.0, n.alpha());
        // A translucent node is drawn as one group blended once, so overlaps inside it look
        // different from the same entries drawn one by one: the group is part of each digest.
        if (n.alpha() < 1) group = group * 31 + n.serial();
        switch (n.kind()) {
            case NodeKind::Clip:
                break;
            case NodeKind::Button:
                if (const Clip* look = static_cast<const Button&>(n).currentLook())
                    node(*look, t, a, group);
                break;
            case NodeKind::Text: {
                const auto& text = static_cast<const TextField&>(n);
                Digest d = start(NodeKind::Text, t, a, group);
                mixText(d, text);
                const TextStyle& st = text.style();
                // Text can outgrow its field: for a width of 100 and a layout 130 wide, the box is
                // 130 wide before padding.
                Rect box{0, 0, std::max(st.width, text.textWidth()),
                         std::max(st.height, text.textHeight())};
                // Marks and tails reach outside the logical box by up to a line's size.
                add(d, t, box, st.size);
                break;
            }
            case NodeKind::Shape: {
                const auto& shape = static_cast<const Shape&>(n);
                Digest d = start(NodeKind::Shape, t, a, group);
                mixShape(d, shape);
                double stroke = 0;
                // The widest line of the shape pads the whole box, even if that item has no
                // stroke; this can only make the box larger.
                for (const ShapeItem& it : shape.items()) stroke = std::max(stroke, it.lineWidth);
                add(d, t, shape.localBounds(), stroke + 2);
                break;
            }
            case NodeKind::Bitmap: {
                const auto& bitmap = static_cast<const Bitmap&>(n);
                Digest d = start(NodeKind::Bitmap, t, a, group);
                // The surface's address stands for the picture; its pixels are not read.
                d.mix(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(bitmap.surface())));
                d.mix(bitmap.boxWidth());
                d.mix(bitmap.boxHeight());
                d.mix(bitmap.smoothing);
                add(d, t, {0, 0, bitmap.boxWidth(), bitmap.boxHeight()}, 2);
                break;
            }
        }
        // Children come after the node's own entry because they are painted over it.
        for (const auto& child : n.children()) node(*child, t, a, group);
    }

  private:
    static Digest start(NodeKind kind, const Transform& t, double alpha, uint64_t group) {
        Digest d;
        d.mix(static_cast<int>(kind));
        d.mix(t.sx);
        d.mix(t.sy);
        d.mix(t.tx);
        d.mix(t.ty);
        d.mix(alpha);
        d.mix(group);
        return d;
    }
    // The padding is added before the transform, so it scales with the node: 2 units at scale 3
    // become 6 on the stage.
    void add(const Digest& d, const Transform& t, const Rect& local, double pad) {
        Rect r{local.x - pad, local.y - pad, local.w + 2 * pad, local.h + 2 * pad};
        _out.push_back({d.h, t.apply(r)});
    }
    std::vector<DisplayList::Entry>& _out;
};

// An empty rectangle is left out, as its position would otherwise stretch the union, for instance
// to 0,0 from the initial empty area.
Rect unite(Rect a, const Rect& b) {
    if (b.w <= 0 || b.h <= 0) return a;
    if (a.w <= 0 || a.h <= 0) return b;
    return a.united(b);
}

}  // namespace

DisplayList DisplayList::of(const Stage& stage) {
    DisplayList list;
    list._width = stage.width();
    list._height = stage.height();
    // Marks even a list without entries as a real drawing, unlike a default one, which makes
    // `damage` return the whole display.
    list._valid = true;
    if (const Clip* root = stage.root()) Builder(list._entries).node(*root, {}, 1, 0);
    return list;
}

DisplayList DisplayList::of(const Node& root, double width, double height) {
    DisplayList list;
    list._width = width;
    list._height = height;
    list._valid = true;
    Builder(list._entries).node(root, {}, 1, 0);
    return list;
}

std::optional<Rect> DisplayList::damage(const DisplayList& drawn, const DisplayList& now) {
    Rect whole{0, 0, now._width, now._height};
    if (!drawn._valid || drawn._width != now._width || drawn._height != now._height) return whole;
    const auto& a = drawn._entries;
    const auto& b = now._entries;
    // What stays the same at either end of the painting order is drawn the same; everything in
    // between (entries changed, added, removed or reordered) is drawn anew where it was and
    // where it is.
    size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
    // The tail stops short of the head so that no entry is matched twice: for A,A against A the
    // head takes one, the tail none, and the second A is damage.
    size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head &&
           a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    // For P,Q,R against P,S,R, head and tail are both 1 and the area joins the boxes of Q and S.
    Rect area;
    for (size_t i = head; i + tail < a.size(); ++i) area = unite(area, a[i].box);
    for (size_t i = head; i + tail < b.size(); ++i) area = unite(area, b[i].box);
    if (area.w <= 0 || area.h <= 0) return std::nullopt;
    double x0 = std::max(area.x, 0.0), y0 = std::max(area.y, 0.0);
    double x1 = std::min(area.x + area.w, whole.w), y1 = std::min(area.y + area.h, whole.h);
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace rt::render
