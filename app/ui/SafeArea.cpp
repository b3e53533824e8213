#include "app/ui/SafeArea.h"

#include <algorithm>
#include <vector>

#include "platform/Services.h"
#include "runtime/Clip.h"
#include "runtime/Shape.h"
#include "runtime/Stage.h"

namespace app {

namespace {

constexpr double kDesignWidth = 750;
constexpr double kDesignHeight = 1334;

const char* const kTopControls[] = {"btnBack", "btnHelp"};
const char* const kBottomControls[] = {"btnNext", "btnPause", "mcLoop",
                                       "txtPage", "btnPage",  "btnPrev"};

// Moves a bar by its inset and shows its edge colour behind where it stood.
void placeBar(rt::Node* bar, double shift) {
    if (!bar) return;
    bar->setY(bar->y() + shift);
    // The fill shows only when the bar has really moved; a zero inset leaves no strip to cover.
    if (rt::Node* fill = bar->childByName("mcFill")) fill->setVisible(shift != 0);
}

// The widest gaps give up the width first, down to a common level, so the controls of a
// crowded row stay evenly apart rather than the row's last one running onto its neighbour.
std::vector<double> narrowGaps(std::vector<double> gaps, double takeAway) {
    double total = 0;
    for (double g : gaps) total += g;
    double target = std::max(0.0, total - takeAway);
    std::vector<double> sorted = gaps;
    std::sort(sorted.begin(), sorted.end());
    double below = 0, level = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        double rest = static_cast<double>(sorted.size() - i);
        if (below + sorted[i] * rest >= target) {
            level = (target - below) / rest;
            break;
        }
        below += sorted[i];
        level = sorted[i];
    }
    for (double& g : gaps) g = std::min(g, level);
    return gaps;
}

// A row of controls along one bar: moved in from its edge, and laid between the side insets.
void placeRow(rt::Clip& root, const std::vector<rt::Node*>& row, double shiftY,
              const platform::Insets& safe) {
    if (row.empty()) return;
    double width = root.stage() ? root.stage()->width() : kDesignWidth;
    std::vector<rt::Rect> boxes;
    std::vector<double> gaps;
    double edge = 0;
    for (rt::Node* control : row) {
        boxes.push_back(control->boundsInParent());
        gaps.push_back(std::max(0.0, boxes.back().x - edge));
        edge = boxes.back().x + boxes.back().w;
    }
    gaps.push_back(std::max(0.0, width - edge));
    gaps = narrowGaps(gaps, safe.left + safe.right);
    double x = safe.left;
    for (size_t i = 0; i < row.size(); ++i) {
        x += gaps[i];
        row[i]->setX(row[i]->x() + x - boxes[i].x);
        row[i]->setY(row[i]->y() + shiftY);
        x += boxes[i].w;
    }
}

// The page label's box is drawn in the bottom bar: it goes where the label goes.
void moveLabelBox(rt::Node* bar, const rt::Rect& label, double dx) {
    if (!bar || dx == 0) return;
    for (const auto& child : bar->children()) {
        auto* shape = dynamic_cast<rt::Shape*>(child.get());
        if (!shape) continue;
        std::vector<rt::ShapeItem> items = shape->items();
        bool moved = false;
        for (rt::ShapeItem& item : items) {
            rt::Rect box = child->localTransform().apply(rt::Rect{item.x, item.y, item.w, item.h});
            box = bar->localTransform().apply(box);
            if (item.type == rt::ShapeItem::Type::Rect && box.x == label.x && box.w == label.w) {
                item.x += dx;
                moved = true;
            }
        }
        if (moved) shape->setItems(std::move(items));
    }
}

std::vector<rt::Node*> controlsOf(rt::Clip& root, const auto& names) {
    std::vector<rt::Node*> row;
    for (const char* name : names)
        if (rt::Node* control = root.childByName(name)) row.push_back(control);
    std::sort(row.begin(), row.end(), [](rt::Node* a, rt::Node* b) {
        return a->boundsInParent().x < b->boundsInParent().x;
    });
    return row;
}

// The page between the bars shrinks, whole, into what the insets leave of that band: the title,
// the ribbon, the bookmarks button and the cards keep their places on the page and stay clear
// of the bars.
void fitContent(rt::Clip& root, double bandTop, double bandBottom, const platform::Insets& safe) {
    rt::Node* content = root.childByName("mcCon");
    if (!content) return;
    double width = root.stage() ? root.stage()->width() : kDesignWidth;
    double bandH = bandBottom - bandTop;
    double roomW = width - safe.left - safe.right, roomH = bandH - safe.top - safe.bottom;
    if (bandH <= 0 || roomW <= 0 || roomH <= 0) return;
    double scale = std::min({1.0, roomW / width, roomH / bandH});
    content->setScaleX(scale);
    content->setScaleY(scale);
    content->setX(safe.left + (roomW - width * scale) / 2);
    content->setY(bandTop + safe.top - bandTop * scale + (roomH - bandH * scale) / 2);
}

}  // namespace

void SafeArea::placeControl(rt::Node& control, Edge edge, const platform::Insets& safe) {
    control.setY(control.y() + (edge == Edge::Top ? safe.top : -safe.bottom));
    // With insets of 20 on both sides, x = 40 becomes 60 and x = 600 becomes 580; x = 375 counts
    // as the right half.
    control.setX(control.x() + (control.x() < kDesignWidth / 2 ? safe.left : -safe.right));
}

void SafeArea::placeReader(rt::Clip& root, const platform::Insets& safe) {
    double bandTop = 0;
    double bandBottom = root.stage() ? root.stage()->height() : kDesignHeight;
    if (rt::Node* bars = root.childByName("mcBars")) {
        rt::Node* top = bars->childByName("mcTopBar");
        rt::Node* bottom = bars->childByName("mcBottomBar");
        if (top) bandTop = top->stageBounds().y + top->stageBounds().h;
        if (bottom) bandBottom = bottom->stageBounds().y;
        placeBar(top, safe.top);
        placeBar(bottom, -safe.bottom);
    }
    placeRow(root, controlsOf(root, kTopControls), safe.top, safe);
    rt::Node* label = root.childByName("txtPage");
    rt::Rect labelBox = label ? label->boundsInParent() : rt::Rect{};
    placeRow(root, controlsOf(root, kBottomControls), -safe.bottom, safe);
    if (rt::Node* bars = label ? root.childByName("mcBars") : nullptr)
        moveLabelBox(bars->childByName("mcBottomBar"), labelBox,
                     label->boundsInParent().x - labelBox.x);
    fitContent(root, bandTop, bandBottom, safe);
}

}  // namespace app
