/*
 * Keeps a button's looks and pointer state, and decides which look stands for a state and where
 * the button can be hit. The looks are not children of the node, so bounds and hit tests ask them
 * directly.
 */
#include "runtime/Button.h"

namespace rt {

Button::Button() : Node(NodeKind::Button) { setMouseChildren(false); }
Button::~Button() = default;

void Button::setState(State s) {
    if (_state == s) return;
    _state = s;
    markDirty();
}

void Button::setLatched(bool latched) {
    if (_latched == latched) return;
    _latched = latched;
    markDirty();
}

Clip* Button::look(State s) const {
    switch (s) {
        case State::Up:
            return _up.get();
        case State::Over:
            return _over ? _over.get() : _up.get();
        case State::Down:
            // Missing looks fall back from down to over to up, so a button with just an up look
            // shows it in every state.
            return _down ? _down.get() : look(State::Over);
    }
    return nullptr;
}

void Button::setLooks(std::shared_ptr<Clip> up, std::shared_ptr<Clip> over,
                      std::shared_ptr<Clip> down, std::shared_ptr<Clip> hit) {
    _up = std::move(up);
    _over = std::move(over);
    _down = std::move(down);
    _hit = std::move(hit);
    markDirty();
}

void Button::setHitArea(std::shared_ptr<Clip> hit) {
    _hit = std::move(hit);
    markDirty();
}

Rect Button::localBounds() const {
    Clip* l = _up ? _up.get() : _hit.get();
    return l ? l->boundsInParent() : Rect{};
}

namespace {
// Whether a point (in `n`'s parent coordinates) falls on drawn content of `n`'s subtree.
bool hitsTree(const Node& n, Point p) {
    if (!n.visible()) return false;
    // Children are tested with `l`, not `p`, since each level expects its parent's coordinates.
    // For a clip merely moved by (10, 5), the point (12, 9) becomes (2, 4).
    Point l = n.localTransform().invert(p);
    if (n.hitContent(l.x, l.y)) return true;
    for (auto& c : n.children())
        if (hitsTree(*c, l)) return true;
    return false;
}
}  // namespace

bool Button::hitContent(double lx, double ly) const {
    Clip* area = _hit ? _hit.get() : _up.get();
    return area && hitsTree(*area, {lx, ly});
}

}  // namespace rt
