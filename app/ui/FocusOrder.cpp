/*
 * Works out which controls the keyboard can move to inside a layer, and in what order. A node
 * qualifies when it listens for taps, draws something and is itself what a tap at the centre of
 * its displayed part would reach. focusOrder collects such nodes and sorts them into rows, while
 * reachableControl puts the same test to a single node. tapPoint gives the centre that test used,
 * and listBeyond looks for controls a list still has to scroll into reach.
 */
#include "app/ui/FocusOrder.h"

#include <algorithm>
#include <functional>

#include "runtime/Button.h"
#include "runtime/Clip.h"
#include "runtime/Node.h"
#include "runtime/Stage.h"

namespace app {
namespace {

// A button with nothing to show, only a place to press (a grown-up's corner), is no control a
// child is shown.
bool drawsNothing(const rt::Node& n) {
    if (n.kind() != rt::NodeKind::Button) return false;
    const rt::Clip* look = static_cast<const rt::Button&>(n).currentLook();
    return !look || look->numChildren() == 0;
}

bool listensForTaps(const rt::Node& n) {
    for (rt::EventType type : {rt::EventType::Click, rt::EventType::PointerUp}) {
        const auto* list = n.listeners(type);
        if (list && !list->empty()) return true;
    }
    return false;
}

// The part of the node's box that lies on the display.
rt::Rect shownBox(const rt::Stage& stage, const rt::Node& n) {
    // Cuts the box to the stage: x -20 with width 100 becomes x 0 with width 80. A box wholly
    // outside, or only touching an edge, comes back empty.
    rt::Rect b = n.stageBounds();
    double x0 = std::max(b.x, 0.0), y0 = std::max(b.y, 0.0);
    double x1 = std::min(b.x + b.w, stage.width()), y1 = std::min(b.y + b.h, stage.height());
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// The node whose listeners a tap at the centre of `n` would reach first.
const rt::Node* tapReceiver(const rt::Stage& stage, const rt::Node& n) {
    rt::Rect box = shownBox(stage, n);
    if (box.w <= 0 || box.h <= 0) return nullptr;
    // The hit may be a shape deep inside a control, so the walk climbs to the nearest node that
    // listens. A result other than `n` means that something else would take the tap.
    const rt::Node* hit = stage.hitTest(box.x + box.w / 2, box.y + box.h / 2);
    while (hit && !listensForTaps(*hit)) hit = hit->parent();
    return hit;
}

bool shown(const rt::Node& n) {
    for (const rt::Node* p = &n; p; p = p->parent())
        if (!p->visible()) return false;
    return true;
}

void collect(const rt::Stage& stage, rt::Node& n, std::vector<rt::Node*>& out) {
    if (!n.visible()) return;
    if (&n != stage.root() && listensForTaps(n) && !drawsNothing(n) && tapReceiver(stage, n) == &n)
        out.push_back(&n);
    // Children are searched even under a node already taken, since a control may hold others.
    for (const auto& child : n.children()) collect(stage, *child, out);
}

// A control on a page of the book, whose Arabic reads right to left.
bool onBookPage(const rt::Node& n) {
    for (const rt::Node* p = n.parent(); p; p = p->parent())
        if (p->name() == "mcCon")
            if (const auto* con = dynamic_cast<const rt::Clip*>(p)) return con->currentFrame() > 1;
    return false;
}

struct Placed {
    rt::Node* node;
    rt::Rect box;
    bool rightToLeft;
    double centreX() const { return box.x + box.w / 2; }
    double centreY() const { return box.y + box.h / 2; }
};

}  // namespace

std::vector<rt::Node*> focusOrder(const rt::Stage& stage, rt::Node& layer) {
    std::vector<rt::Node*> found;
    if (layer.stage() == &stage && shown(layer)) collect(stage, layer, found);
    std::vector<Placed> placed;
    placed.reserve(found.size());
    for (rt::Node* n : found) placed.push_back({n, shownBox(stage, *n), onBookPage(*n)});
    // Stable, so that controls at one height keep the tree's order until the row sorts them.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.centreY() < b.centreY(); });
    std::vector<rt::Node*> order;
    order.reserve(placed.size());
    for (size_t first = 0; first < placed.size();) {
        // The first box alone sets the row's reach. With y 100 and height 40 the limit is 140: a
        // centre at 135 joins, one at 145 opens the next row. Later boxes never extend it, so
        // staggered controls cannot chain into one long row.
        const double rowBottom = placed[first].box.y + placed[first].box.h;
        size_t end = first + 1;
        while (end < placed.size() && placed[end].centreY() <= rowBottom) ++end;
        auto row = placed.begin() + static_cast<std::ptrdiff_t>(first);
        auto rowEnd = placed.begin() + static_cast<std::ptrdiff_t>(end);
        const auto rtl = std::count_if(row, rowEnd, [](const Placed& p) { return p.rightToLeft; });
        // Needs a strict majority: two book-page controls of three turn the row (4 > 3), one of
        // two does not.
        const bool rightToLeft = 2 * static_cast<size_t>(rtl) > end - first;
        std::stable_sort(row, rowEnd, [rightToLeft](const Placed& a, const Placed& b) {
            return rightToLeft ? a.centreX() > b.centreX() : a.centreX() < b.centreX();
        });
        for (auto it = row; it != rowEnd; ++it) order.push_back(it->node);
        first = end;
    }
    return order;
}

rt::Point tapPoint(const rt::Stage& stage, const rt::Node& control) {
    // Only meaningful while part of the control is on the display; otherwise the box is empty.
    const rt::Rect box = shownBox(stage, control);
    return {box.x + box.w / 2, box.y + box.h / 2};
}

bool reachableControl(const rt::Stage& stage, const rt::Node& layer, const rt::Node& node) {
    const rt::Node* above = &node;
    while (above && above != &layer) above = above->parent();
    return above && node.stage() == &stage && shown(node) && listensForTaps(node) &&
           !drawsNothing(node) && tapReceiver(stage, node) == &node;
}

// Takes the nearest ancestor below `layer` that listens to the wheel. A positive step looks
// further down, any other step further up.
rt::Node* listBeyond(const rt::Stage& stage, rt::Node& layer, const rt::Node& control, int step) {
    rt::Node* list = control.parent();
    while (list && list != &layer) {
        const auto* wheel = list->listeners(rt::EventType::Wheel);
        if (wheel && !wheel->empty()) break;
        list = list->parent();
    }
    if (!list || list == &layer) return nullptr;
    const rt::Rect from = control.stageBounds();
    const double fromY = from.y + from.h / 2;
    bool beyond = false;
    std::function<void(const rt::Node&)> look = [&](const rt::Node& n) {
        if (beyond || !n.visible()) return;
        if (&n != &control && listensForTaps(n) && !drawsNothing(n)) {
            const rt::Rect b = n.stageBounds();
            const double y = b.y + b.h / 2;
            // A control further along counts only if a tap would miss it, as when it is scrolled
            // off the display; one already in reach needs no scrolling.
            if ((step > 0 ? y > fromY : y < fromY) && tapReceiver(stage, n) != &n) beyond = true;
        }
        for (const auto& child : n.children()) look(*child);
    };
    look(*list);
    return beyond ? list : nullptr;
}

}  // namespace app
