/*
 * Turns display nodes into JSON for the automation answers and finds them by path. A path is
 * walked from the root one part at a time, and a node without a name is listed as "#K", the form
 * findNode accepts, so an unnamed child can be reached from its parent's answer. describeNode
 * passes its coordinates through number(), and calls itself for children when a whole tree is
 * wanted.
 */
#include "main/NodeReport.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "runtime/Clip.h"
#include "runtime/Stage.h"
#include "runtime/TextField.h"

namespace lectern {

Json number(double v) {
    // JSON has no infinity or NaN, so these become null.
    if (!std::isfinite(v)) return nullptr;
    // 12.34567 becomes 12346 / 1000 = 12.346; -0.0004 rounds to minus zero, which the next line
    // turns into a plain 0.
    double r = std::round(v * 1000.0) / 1000.0;
    if (r == 0) return 0;  // no "-0"
    // Below 9e15 a double holds every whole number exactly and fits int64_t, so the cast loses
    // nothing; larger values stay doubles.
    if (r == std::floor(r) && std::fabs(r) < 9e15) return static_cast<int64_t>(r);
    return r;
}

rt::Node* findNode(const rt::Stage& stage, const std::string& path) {
    rt::Node* node = stage.root();
    size_t start = 0;
    while (node && start < path.size()) {
        size_t dot = path.find('.', start);
        std::string part =
            path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // For "menu.#2" the first part is "menu" and start moves to 5; the last part sets start to
        // the path's size, which ends the loop.
        start = dot == std::string::npos ? path.size() : dot + 1;
        // A lone "#" has no digits to read and is looked up as an ordinary name.
        if (part.size() > 1 && part[0] == '#') {
            int index = -1;
            auto [end, ec] = std::from_chars(part.data() + 1, part.data() + part.size(), index);
            // Both tests are needed: "#2x" parses as 2 but stops before the end, and so finds
            // nothing.
            bool whole = ec == std::errc() && end == part.data() + part.size();
            node = whole ? node->childAt(index) : nullptr;
        } else {
            // An empty part, as in "a..b", ends the search with null instead of being skipped.
            node = part.empty() ? nullptr : node->childByName(part);
        }
    }
    return node;
}

bool shownOnStage(const rt::Node& node) {
    if (!node.onStage()) return false;
    for (const rt::Node* n = &node; n; n = n->parent())
        if (!n->visible()) return false;
    return true;
}

namespace {

std::string childName(const rt::Node& parent, const rt::Node& child) {
    if (!child.name().empty()) return child.name();
    // Appended rather than "#" + ..., which GCC 12 at -O3 misreads as an overlapping copy.
    return std::string("#").append(std::to_string(parent.childIndex(&child)));
}

}  // namespace

Json describeNode(const rt::Node& node, bool nested) {
    Json j;
    j["kind"] = rt::nodeKindName(node.kind());
    j["name"] = node.name();
    j["symbol"] = node.symbol().empty() ? Json(nullptr) : Json(node.symbol());
    j["visible"] = node.visible();
    j["x"] = number(node.x());
    j["y"] = number(node.y());
    j["scaleX"] = number(node.scaleX());
    j["scaleY"] = number(node.scaleY());
    j["alpha"] = number(node.alpha());
    rt::Rect b = node.stageBounds();
    j["bounds"] = Json::array({number(b.x), number(b.y), number(b.w), number(b.h)});
    const auto* clip = dynamic_cast<const rt::Clip*>(&node);
    if (clip) {
        j["frame"] = clip->currentFrame();
        j["totalFrames"] = clip->totalFrames();
        std::string label = clip->currentFrameLabel();
        j["label"] = label.empty() ? Json(nullptr) : Json(label);
        // Labels in frame order read like the timeline.
        std::vector<std::pair<int, std::string>> ordered;
        // Frame goes first in the pair so that sorting goes by frame, and by name among labels
        // sharing one. The ordered JSON object then keeps that insertion order.
        for (const auto& [name, frame] : clip->labels()) ordered.emplace_back(frame, name);
        std::sort(ordered.begin(), ordered.end());
        Json labels = Json::object();
        for (const auto& [frame, name] : ordered) labels[name] = frame;
        j["labels"] = labels;
        j["playing"] = clip->isPlaying();
    } else {
        // Nodes that are not clips carry the same keys, so readers can rely on the fields being
        // there.
        j["frame"] = nullptr;
        j["totalFrames"] = nullptr;
        j["label"] = nullptr;
        j["labels"] = Json::object();
        j["playing"] = nullptr;
    }
    const auto* text = dynamic_cast<const rt::TextField*>(&node);
    j["text"] = text ? Json(text->text()) : Json(nullptr);
    Json children = Json::array();
    for (const auto& child : node.children()) {
        if (nested)
            children.push_back(describeNode(*child, true));
        else
            children.push_back(childName(node, *child));
    }
    j["children"] = std::move(children);
    return j;
}

}  // namespace lectern
