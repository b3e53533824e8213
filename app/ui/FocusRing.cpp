#include "app/ui/FocusRing.h"

#include <algorithm>
#include <vector>

#include "app/Lectern.h"
#include "app/ui/FocusLayer.h"
#include "app/ui/FocusOrder.h"
#include "runtime/Shape.h"
#include "runtime/Stage.h"

namespace app {
namespace {

constexpr const char* kFrameKey = "FocusRing.follow";
constexpr const char* kPressKey = "FocusRing.press";
// The book's accent (its play and next buttons), with a light halo and a dark inner line so
// that the ring stands out on the orange buttons, the teal bars and the cream pages alike.
constexpr rt::Color kAccent{0xe8 / 255.0, 0xa3 / 255.0, 0x3d / 255.0, 1};
constexpr rt::Color kHalo{1, 1, 1, 0.95};
constexpr rt::Color kInner{0x4a / 255.0, 0x35 / 255.0, 0x20 / 255.0, 1};
// Frames the ring follows a control that stands still before it stops asking for frames.
constexpr int kRestAfterFrames = 30;

void addEdges(std::vector<rt::ShapeItem>& items, const rt::Rect& r, rt::Color colour,
              double width) {
    const double x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
    const double edges[4][4] = {
        {x0, y0, x1, y0}, {x1, y0, x1, y1}, {x1, y1, x0, y1}, {x0, y1, x0, y0}};
    // Lines end in round caps: edges that meet at a corner round it off.
    for (const auto& e : edges) {
        rt::ShapeItem line;
        line.type = rt::ShapeItem::Type::Line;
        line.closed = false;
        line.points = {e[0], e[1], e[2], e[3]};
        line.stroke.kind = rt::Paint::Kind::Solid;
        line.stroke.color = colour;
        line.lineWidth = width;
        items.push_back(std::move(line));
    }
}

rt::Rect grown(const rt::Rect& r, double by) {
    return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by};
}

bool within(const rt::Node& node, const rt::Node* list) {
    for (const rt::Node* p = &node; p; p = p->parent())
        if (p == list) return true;
    return false;
}

bool sameBox(const rt::Rect& a, const rt::Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

}  // namespace

FocusRing::FocusRing(Lectern& document)
    : _document(document), _ring(std::make_shared<rt::Shape>()) {
    _ring->setName("focusRing");
    _ring->setMouseEnabled(false);
}

FocusRing::~FocusRing() {
    if (_ring->parent()) _ring->removeFromParent();
}

rt::Stage* FocusRing::stage() const { return _document.stage(); }

rt::Node* FocusRing::focused() const {
    if (!_showing) return nullptr;
    return _focused.lock().get();
}

void FocusRing::move(int step) {
    rt::Stage* s = stage();
    if (!s) return;
    const std::vector<rt::Node*> order = focusOrder(*s, *focusLayer(_document));
    if (order.empty()) {
        dismiss();
        return;
    }
    auto at = std::find(order.begin(), order.end(), focused());
    if (at != order.end()) {
        // At the last control a list shows, the list scrolls on to the next it holds, as the
        // wheel would, rather than the ring leaving it.
        const auto next = (at - order.begin()) + step;
        rt::Node* list = listBeyond(*s, *focusLayer(_document), **at, step);
        const bool leaves = next < 0 || next >= static_cast<std::ptrdiff_t>(order.size()) ||
                            !within(*order[static_cast<size_t>(next)], list);
        if (list && leaves)
            if (rt::Node* shown = scrollOn(*list, **at, step, order)) {
                focus(shown);
                return;
            }
    }
    const auto count = static_cast<std::ptrdiff_t>(order.size());
    std::ptrdiff_t index;
    if (at == order.end())
        index = step > 0 ? 0 : count - 1;
    else
        index = ((at - order.begin()) + step % count + count) % count;
    if (!_showing) {
        _showing = true;
        s->addEventListener(
            rt::EventType::PointerDown, kPressKey,
            [this](rt::Event&) {
                if (!_tapping) dismiss();
            },
            _ring->weak());
    }
    focus(entering(order[static_cast<size_t>(index)], step));
}

rt::Node* FocusRing::entering(rt::Node* target, int step) {
    rt::Stage* s = stage();
    rt::Node& layer = *focusLayer(_document);
    rt::Node* list = listBeyond(*s, layer, *target, -step);
    rt::Node* from = focused();
    if (!list || (from && within(*from, list))) return target;
    // The ring comes into a list from outside: the list goes back to its first line (its last,
    // for Shift+Tab), so that Tab meets every line, in order, on each round.
    for (int line = 0; line < kMostNotches; ++line) {
        rt::Node* earlier = scrollOn(*list, *target, -step, focusOrder(*s, layer));
        if (!earlier) break;
        target = earlier;
    }
    rt::Node* edge = nullptr;
    for (rt::Node* n : focusOrder(*s, layer)) {
        if (!within(*n, list)) continue;
        edge = n;
        if (step > 0) break;
    }
    return edge ? edge : target;
}

bool FocusRing::activate() {
    rt::Node* control = focused();
    rt::Stage* s = stage();
    if (!control || !s) return false;
    if (!reachableControl(*s, *focusLayer(_document), *control)) {
        // Its layer has gone since the ring was drawn: the ring moves, nothing is tapped.
        follow();
        return true;
    }
    const rt::Point at = tapPoint(*s, *control);
    // The ring stays out of the tap's way, and the tap does not put it away.
    _ring->setVisible(false);
    _tapping = true;
    s->pointerDown(at.x, at.y);
    s->pointerUp(at.x, at.y);
    _tapping = false;
    if (_showing) {
        _ring->setVisible(true);
        watch();
    }
    return true;
}

rt::Node* FocusRing::scrollOn(rt::Node& list, rt::Node& from, int step,
                              const std::vector<rt::Node*>& before) {
    rt::Stage* s = stage();
    rt::Node& layer = *focusLayer(_document);
    for (int notch = 0; notch < kMostNotches; ++notch) {
        const rt::Rect was = from.stageBounds();
        const rt::Point over = tapPoint(*s, from);
        // A notch toward the user brings the list's later lines up.
        s->wheel(over.x, over.y, step > 0 ? -1 : 1);
        if (sameBox(was, from.stageBounds())) return nullptr;
        rt::Node* nearest = nullptr;
        double nearestY = 0;
        for (rt::Node* n : focusOrder(*s, layer)) {
            if (!within(*n, &list) || std::find(before.begin(), before.end(), n) != before.end())
                continue;
            const rt::Rect b = n->stageBounds();
            const double cy = b.y + b.h / 2;
            if (!nearest || (step > 0 ? cy < nearestY : cy > nearestY)) {
                nearest = n;
                nearestY = cy;
            }
        }
        if (nearest) return nearest;
    }
    return nullptr;
}

void FocusRing::dismiss() {
    _showing = false;
    _focused.reset();
    if (rt::Stage* s = stage()) {
        s->removeEnterFrame(kFrameKey);
        s->removeEventListener(rt::EventType::PointerDown, kPressKey);
    }
    if (_ring->parent()) _ring->removeFromParent();
}

void FocusRing::focus(rt::Node* control) {
    _focused = control->weak();
    draw(grown(control->stageBounds(), kGap));
    watch();
}

void FocusRing::watch() {
    _stillFrames = 0;
    if (rt::Stage* s = stage()) s->addEnterFrame(kFrameKey, _ring->weak(), [this] { follow(); });
}

void FocusRing::follow() {
    rt::Stage* s = stage();
    if (!_showing || !s) return;
    rt::Node* control = _focused.lock().get();
    if (!control || !reachableControl(*s, *focusLayer(_document), *control)) {
        const std::vector<rt::Node*> order = focusOrder(*s, *focusLayer(_document));
        if (order.empty()) {
            // Between two screens: nothing to show on yet.
            if (_ring->parent()) _ring->removeFromParent();
            return;
        }
        control = order.front();
        _focused = control->weak();
        _stillFrames = 0;
    }
    const rt::Rect box = grown(control->stageBounds(), kGap);
    if (!sameBox(box, _drawn) || !_ring->parent()) {
        draw(box);
        _stillFrames = 0;
    } else if (++_stillFrames >= kRestAfterFrames) {
        s->removeEnterFrame(kFrameKey);
    }
}

void FocusRing::draw(const rt::Rect& box) {
    std::vector<rt::ShapeItem> items;
    addEdges(items, box, kHalo, kLineWidth + 6);
    addEdges(items, box, kAccent, kLineWidth);
    addEdges(items, grown(box, -kLineWidth / 2), kInner, 1);
    _ring->setItems(std::move(items));
    _drawn = box;
    // Always the last child, over whatever overlay was added since.
    const auto& kids = _document.children();
    if (kids.empty() || kids.back() != _ring) {
        if (_ring->parent()) _ring->removeFromParent();
        _document.addChild(_ring);
    }
}

std::optional<std::string> focusedPath(const rt::Stage& stage) {
    const auto* document = dynamic_cast<const Lectern*>(stage.root());
    const rt::Node* control = document ? document->focusRing().focused() : nullptr;
    if (!control) return std::nullopt;
    return control->path();
}

}  // namespace app
