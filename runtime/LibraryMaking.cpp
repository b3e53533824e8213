/*
 * Turns the library's symbol definitions into display nodes and lists the recordings a tree of
 * nodes may play. Making by name looks the definition up and picks the node class by its kind;
 * making from a placement does the same and then sets position, scale, alpha and visibility. A
 * button's looks are made from placements in turn, so making is recursive, and a level count kept
 * on the library stops a symbol that contains itself.
 */
#include <functional>
#include <set>

#include "runtime/Bitmap.h"
#include "runtime/Button.h"
#include "runtime/FieldReader.h"
#include "runtime/Library.h"
#include "runtime/Shape.h"
#include "runtime/TextField.h"

namespace rt {

MakingLevel::MakingLevel(const Library& library, const std::string& symbol) : _library(library) {
    if (++_library._makingLevels > kMostMakingLevels) {
        // The count is taken back by hand because a constructor left by an exception never gets
        // its destructor run.
        --_library._makingLevels;
        FieldReader{library.fileName(), symbol}.fail(
            "places itself (directly or through its children)");
    }
}

MakingLevel::~MakingLevel() { --_library._makingLevels; }

// Makes the whole node before its kind is known, so a symbol that is no clip is built and dropped.
// Null stands for both an unknown name and another kind.
std::shared_ptr<Clip> Library::instantiateClip(const std::string& name) const {
    auto n = instantiate(name);
    return n && n->isClip() ? std::static_pointer_cast<Clip>(n) : nullptr;
}

std::shared_ptr<Button> Library::makeButton(const std::string& name, const SymbolDef& d) const {
    auto makeLook = [&](const std::vector<Placement>& list) -> std::shared_ptr<Clip> {
        if (list.empty()) return nullptr;
        auto look = std::make_shared<Clip>();
        for (auto& p : list)
            if (auto child = instantiate(p)) {
                look->addChild(child);
                // The child joins its look first, so it already has a parent when its first frame
                // is entered.
                if (auto* cc = child->asClip()) cc->enterFirstFrame();
            }
        return look;
    };
    auto b = std::make_shared<Button>();
    b->setSymbol(name);
    auto up = makeLook(d.up);
    // An empty list borrows another state's look: over takes up, down takes over, hit takes up.
    // With only up and over given, down shows the over clip itself, not a copy, and hit is the up
    // clip.
    auto over = d.over.empty() ? up : makeLook(d.over);
    auto down = d.down.empty() ? over : makeLook(d.down);
    auto hit = d.hit.empty() ? up : makeLook(d.hit);
    b->setLooks(up, over, down, hit);
    return b;
}

std::shared_ptr<Node> Library::instantiate(const std::string& name) const {
    const SymbolDef* d = symbol(name);
    if (!d) return nullptr;
    // Held until the function returns, so it also covers the children made inside makeButton.
    MakingLevel level(*this, name);
    switch (d->kind) {
        case NodeKind::Clip: {
            const Registry::Factory* f = nullptr;
            if (_registry) {
                f = _registry->find(name);
                if (!f && !d->className.empty()) f = _registry->find(d->className);
            }
            std::shared_ptr<Clip> c = f ? (*f)() : std::make_shared<Clip>();
            c->bind(this, d);
            return c;
        }
        case NodeKind::Button:
            return makeButton(name, *d);
        case NodeKind::Text: {
            auto t = std::make_shared<TextField>();
            t->setRenderContext(_render);
            t->setSymbol(name);
            t->setStyle(d->text);
            return t;
        }
        case NodeKind::Shape: {
            auto s = std::make_shared<Shape>();
            s->setSymbol(name);
            s->setItems(d->items);
            return s;
        }
        case NodeKind::Bitmap: {
            auto b = std::make_shared<Bitmap>();
            b->setRenderContext(_render);
            b->setSymbol(name);
            auto it = _images.find(d->image);
            // A bitmap whose image is not listed is still returned, without a picture or a box.
            if (it != _images.end()) {
                b->loadPng(*_bundle, it->second.file);
                // Each axis falls back alone: a definition of 40 by 0 with an image of 100 by 60
                // gives a box of 40 by 60.
                b->setBox(d->bmpWidth > 0 ? d->bmpWidth : it->second.width,
                          d->bmpHeight > 0 ? d->bmpHeight : it->second.height);
            }
            return b;
        }
    }
    return nullptr;
}

std::vector<std::string> Library::recordingsUnder(const Node& node) const {
    std::vector<std::string> out;
    std::set<std::string> seen;
    std::function<void(const Node&)> visit = [&](const Node& n) {
        if (n.kind() == NodeKind::Clip) {
            const auto& clip = static_cast<const Clip&>(n);
            std::vector<std::string> ids;
            if (clip.def())
                for (const auto& [frame, onFrame] : clip.def()->sounds)
                    ids.insert(ids.end(), onFrame.begin(), onFrame.end());
            clip.addRecordings(ids);
            // The set takes its own copy of the id before it is moved away, and order of first
            // appearance is kept: a, b, a gives a, b.
            for (auto& id : ids)
                if (seen.insert(id).second) out.push_back(std::move(id));
        }
        for (const auto& c : n.children()) visit(*c);
    };
    visit(node);
    return out;
}

std::shared_ptr<Node> Library::instantiate(const Placement& p) const {
    auto n = instantiate(p.symbol);
    if (!n) return nullptr;
    n->setName(p.name);
    n->setX(p.x);
    n->setY(p.y);
    n->setScaleX(p.scaleX);
    n->setScaleY(p.scaleY);
    n->setAlpha(p.alpha);
    n->setVisible(p.visible);
    return n;
}

}  // namespace rt
