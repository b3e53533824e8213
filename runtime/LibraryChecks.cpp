#include <unordered_map>

#include "runtime/FieldReader.h"
#include "runtime/Library.h"

namespace rt {

void Library::validate(bool checkFiles) {
    const FieldReader top{_fileName, ""};
    if (_root.empty()) top.fail("names no root symbol");
    const SymbolDef* root = symbol(_root);
    if (!root) top.fail("root symbol '" + _root + "' is not in the library");
    if (root->kind != NodeKind::Clip) top.fail("root symbol '" + _root + "' is not a clip");
    if (checkFiles) this->checkFiles();
    // Read through an index, each symbol is checked as it is read; the content builder
    // checked the whole library, cycles among its symbols included, when it wrote the index.
    if (_indexed) return;

    // What each symbol places, found once here for the check of cycles below.
    Edges edges;
    edges.reserve(_symbols.size());
    for (auto& [name, d] : _symbols) checkSymbol(d, &edges);
    checkCycles(edges);
}

void Library::checkFiles() const {
    // A name that leaves the bundle is never looked up, so it counts as missing too.
    auto missing = [&](const std::string& what, const std::string& file) {
        FieldReader{_fileName, ""}.fail(what + ": file " + file + " is missing from " +
                                        _bundle->where());
    };
    for (auto& f : _fonts)
        if (!_bundle->contains(f.file)) missing("font " + f.family, f.file);
    for (auto& [id, s] : _sounds)
        if (!_bundle->contains(s.file)) missing("sound " + id, s.file);
    for (auto& [id, s] : _images)
        if (!_bundle->contains(s.file)) missing("image " + id, s.file);
}

void Library::checkCycles(Edges& edges) const {
    // Walked without recursion, so that a long chain of symbols cannot exhaust the stack.
    enum : uint8_t { Unseen, Open, Done };
    std::unordered_map<const SymbolDef*, uint8_t> state;
    state.reserve(_symbols.size());
    std::vector<std::pair<const SymbolDef*, size_t>> path;  // a symbol and its next edge
    for (const auto& [name, d] : _symbols) {
        if (state[&d] != Unseen) continue;
        state[&d] = Open;
        path.emplace_back(&d, 0);
        while (!path.empty()) {
            auto& [at, next] = path.back();
            const auto& out = edges[at];
            if (next == out.size()) {
                state[at] = Done;
                path.pop_back();
                continue;
            }
            const SymbolDef* to = out[next++];
            uint8_t& seen = state[to];
            if (seen == Open)
                FieldReader{_fileName, to->name}.fail(
                    "places itself (directly or through its children)");
            if (seen == Unseen) {
                seen = Open;
                path.emplace_back(to, 0);
            }
        }
    }
}

void Library::checkPlacements(const SymbolDef& d, const std::vector<Placement>& list, bool timeline,
                              Edges* edges) const {
    const FieldReader in{_fileName, d.name};
    for (size_t i = 0; i < list.size(); ++i) {
        const Placement& p = list[i];
        // Appended rather than "#" + ..., which GCC 12 at -O3 misreads as an overlapping copy.
        std::string who = p.name;
        if (who.empty()) who.append("#").append(std::to_string(i));
        auto placed = _symbols.find(p.symbol);
        if (placed != _symbols.end()) {
            if (edges) (*edges)[&d].push_back(&placed->second);
        } else if (p.symbol != d.name && entryOf(p.symbol) == kNoEntry) {
            in.fail("child " + who + " places unknown symbol '" + p.symbol + "'");
        }
        if (!timeline) continue;
        if (p.from < 1 || p.to > d.frames || p.from > p.to)
            in.fail("child " + who + " spans frames " + std::to_string(p.from) + ".." +
                    std::to_string(p.to) + " outside 1.." + std::to_string(d.frames));
        if (p.name.empty()) continue;
        for (size_t k = i + 1; k < list.size(); ++k) {
            const Placement& q = list[k];
            if (q.name == p.name && q.from <= p.to && p.from <= q.to)
                in.fail("two children named " + p.name + " share frames");
        }
    }
}

void Library::checkFrames(const SymbolDef& d) const {
    const FieldReader in{_fileName, d.name};
    for (auto& [f, ids] : d.sounds) {
        if (f < 1 || f > d.frames)
            in.fail("sound on frame " + std::to_string(f) + " outside the frames");
        for (auto& id : ids)
            if (!_sounds.count(id))
                in.fail("sound '" + id + "' on frame " + std::to_string(f) + " has no recording");
    }
    for (auto& [f, tags] : d.actions) {
        if (f < 1 || f > d.frames)
            in.fail("action on frame " + std::to_string(f) + " outside the frames");
        for (auto& tag : tags) {
            if (tag == "stop" || tag == "stopSounds") continue;
            if (!_registry) continue;
            bool known = _registry->handlesAction(d.name, tag) ||
                         (!d.className.empty() && _registry->handlesAction(d.className, tag));
            if (!known)
                in.fail("action '" + tag + "' on frame " + std::to_string(f) +
                        " is not handled by its class");
        }
    }
}

void Library::checkSymbol(const SymbolDef& d, Edges* edges) const {
    const FieldReader in{_fileName, d.name};
    if (_registry && !d.className.empty() && !_registry->find(d.name) &&
        !_registry->find(d.className))
        in.fail("class '" + d.className + "' has no behaviour");
    switch (d.kind) {
        case NodeKind::Clip:
            checkPlacements(d, d.children, true, edges);
            checkFrames(d);
            break;
        case NodeKind::Button:
            for (const auto* look : {&d.up, &d.over, &d.down, &d.hit})
                checkPlacements(d, *look, false, edges);
            break;
        case NodeKind::Text:
            // Text is drawn only with the bundle's own fonts, so a family it does not hold
            // (or a bundle with no fonts at all) would draw nothing: refuse it at start.
            if (!_families.count(d.text.font))
                in.fail("font '" + d.text.font + "' is not in the bundle");
            break;
        case NodeKind::Bitmap:
            if (!_images.count(d.image)) in.fail("image '" + d.image + "' is not in the bundle");
            break;
        case NodeKind::Shape:
            break;
    }
}

}  // namespace rt
