/*
 * Answers questions about one capture of the app from its JSON alone. Path lookups share one walk
 * from the root, which either only finds the node or also demands that it and its ancestors are
 * visible; the page, dialog and gate queries are built on that walk. An absent node gives null, 0
 * or false, so a query can be made whatever screen is up.
 */
#include "tests/soak/Observation.h"

#include <charconv>

namespace soak {

// The shared null outlives the call, so the reference is good for an absent key too; otherwise it
// points into `object` and must not outlive it.
const Json& member(const Json& object, const char* key) {
    static const Json none;
    if (!object.is_object()) return none;
    auto it = object.find(key);
    return it == object.end() ? none : *it;
}

std::string childPathName(const Json& child, size_t index) {
    std::string name = child.value("name", std::string());
    return name.empty() ? "#" + std::to_string(index) : name;
}

namespace {

const Json* childNamed(const Json& node, const std::string& part) {
    auto it = node.find("children");
    if (it == node.end() || !it->is_array()) return nullptr;
    if (part.size() > 1 && part[0] == '#') {
        size_t index = 0;
        auto [end, ec] = std::from_chars(part.data() + 1, part.data() + part.size(), index);
        // The whole rest of the part must be a number: "#2" is the third child, while "#2x" or an
        // index past the end finds nothing.
        if (ec != std::errc() || end != part.data() + part.size() || index >= it->size())
            return nullptr;
        return &(*it)[index];
    }
    for (const Json& child : *it)
        if (child.is_object() && child.value("name", std::string()) == part) return &child;
    return nullptr;
}

// Calls `visit` for the root and each node down `path`, stopping at the first that is absent.
template <class Visit>
const Json* walk(const Json& tree, const std::string& path, Visit&& visit) {
    if (!tree.is_object()) return nullptr;
    const Json* node = &tree;
    if (!visit(*node)) return nullptr;
    size_t start = 0;
    while (node && start < path.size()) {
        size_t dot = path.find('.', start);
        std::string part =
            path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // In "mcCon.mcBookMe" the dot is at 5, so the next part starts at 6; the last part sets
        // start to 14, the path's length, which ends the loop.
        start = dot == std::string::npos ? path.size() : dot + 1;
        node = childNamed(*node, part);
        if (node && !visit(*node)) return nullptr;
    }
    return node;
}

bool visible(const Json& node) { return node.value("visible", false); }

}  // namespace

const Json* Observation::node(const std::string& path) const {
    return walk(tree, path, [](const Json&) { return true; });
}

bool Observation::shown(const std::string& path) const {
    return walk(tree, path, visible) != nullptr;
}

bool Observation::onReader() const {
    const Json& main = state.value("main", Json::object());
    return main.value("label", Json()) == "main" && page() > 0;
}

int Observation::page() const {
    const Json* con = node("mcCon");
    // The type is checked first because value() throws when the member is present but does not
    // convert to a number.
    if (!con || !con->value("frame", Json()).is_number_integer()) return 0;
    return con->value("frame", 0);
}

int Observation::pageCount() const {
    const Json* con = node("mcCon");
    if (!con || !con->value("totalFrames", Json()).is_number_integer()) return 0;
    return con->value("totalFrames", 0);
}

bool Observation::dialogOpen() const { return shown(paths::kDialog); }
bool Observation::bookmarkWindowOpen() const { return shown(paths::kWindow); }

// Presence alone counts: unlike the dialog, a gate that is in the tree but hidden still reads as
// open.
bool Observation::gateOpen() const { return node(paths::kGate) != nullptr; }

int Observation::creditsOverlays() const {
    int count = 0;
    if (auto it = tree.find("children"); it != tree.end() && it->is_array())
        for (const Json& child : *it)
            if (child.value("symbol", Json()) == "CreditsScreen") ++count;
    return count;
}

bool Observation::onDrill() const {
    const Json* con = node("mcCon");
    if (!con || !visible(*con)) return false;
    const Json& children = member(*con, "children");
    if (!children.is_array()) return false;
    // The first drill child found decides, so a hidden one gives false without looking further.
    for (const Json& child : children) {
        Json symbol = child.value("symbol", Json());
        if (symbol == "m4" || symbol == "m4matra") return visible(child);
    }
    return false;
}

}  // namespace soak
