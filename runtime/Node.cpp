/*
 * Keeps the display tree consistent and answers questions about its geometry. Children enter
 * through attach and leave through removeChild, which update the child list, the raw parent
 * pointer and the stage pointer of the whole subtree together. Changes to what is drawn go up to
 * the stage through markDirty and do nothing for a node off the stage. Transforms and bounds are
 * not stored but worked out from the tree at each call.
 */
#include "runtime/Node.h"

#include <algorithm>

#include "runtime/Clip.h"
#include "runtime/Stage.h"

namespace rt {

const char* nodeKindName(NodeKind kind) {
    // Every name in the table is a literal, so its view ends in the literal's terminator.
    std::string_view text = textOfEnum(kind, kNodeKindNames);
    return text.empty() ? "?" : text.data();
}

Node::Node(NodeKind kind) : _kind(kind), _serial(Stage::nextSerial()) {}

render::RenderContext* Node::renderContext() const {
    return _stage ? &_stage->renderContext() : _render.get();
}

Node::~Node() {
    // Others may still hold the children, so their raw parent pointer must not outlive this node.
    for (auto& c : _children) c->_parent = nullptr;
}

Clip* Node::asClip() { return _kind == NodeKind::Clip ? static_cast<Clip*>(this) : nullptr; }

Clip* Node::parentClip() const {
    return _parent && _parent->isClip() ? static_cast<Clip*>(_parent) : nullptr;
}

void Node::markDirty() const {
    if (_stage) _stage->markDirty();
}

// Setting the value a node already has returns early, so code may assign it on every frame without
// causing a redraw.
#define LECTERN_SETTER(fn, field) \
    void Node::fn(double v) {     \
        if ((field) == v) return; \
        (field) = v;              \
        markDirty();              \
    }
LECTERN_SETTER(setX, _x)
LECTERN_SETTER(setY, _y)
LECTERN_SETTER(setScaleX, _scaleX)
LECTERN_SETTER(setScaleY, _scaleY)
LECTERN_SETTER(setAlpha, _alpha)
#undef LECTERN_SETTER

void Node::setVisible(bool v) {
    if (_visible == v) return;
    _visible = v;
    markDirty();
}

void Node::setMask(std::optional<Rect> mask) {
    _mask = mask;
    markDirty();
}

// The scale's sign is dropped, so a mirrored node has a positive size: a box 50 wide at scale -2
// is 100 wide.
double Node::width() const { return localBounds().w * std::abs(_scaleX); }
double Node::height() const { return localBounds().h * std::abs(_scaleY); }

void Node::setWidth(double w) {
    double base = localBounds().w;
    // With content 50 wide, asking for 100 sets the scale to 2. Empty content has no scale that
    // would fit, so the call does nothing.
    if (base > 0) setScaleX(w / base);
}

void Node::setHeight(double h) {
    double base = localBounds().h;
    if (base > 0) setScaleY(h / base);
}

Node* Node::childAt(int index) const {
    if (index < 0 || index >= numChildren()) return nullptr;
    return _children[static_cast<size_t>(index)].get();
}

Node* Node::childByName(std::string_view name) const {
    for (auto& c : _children)
        if (c->_name == name) return c.get();
    return nullptr;
}

int Node::childIndex(const Node* child) const {
    for (size_t i = 0; i < _children.size(); ++i)
        if (_children[i].get() == child) return static_cast<int>(i);
    return -1;
}

void Node::attach(Ptr child, int index) {
    if (!child || child.get() == this) return;
    // A child that moves within a stage leaves it and joins it again, so both stage hooks run.
    if (child->_parent) child->_parent->removeChild(child.get());
    // Clamped after the removal, which may have shortened this same list: moving the first of
    // three children to index 3 finds two left and puts it at 2.
    index = std::clamp(index, 0, numChildren());
    child->_parent = this;
    Node* added = child.get();
    _children.insert(_children.begin() + index, std::move(child));
    // Done after the insertion, so the stage hooks find the node in its place in the tree.
    if (_stage) added->setStageRecursive(_stage);
    markDirty();
}

void Node::addChild(Ptr child) { attach(std::move(child), numChildren()); }
void Node::addChildAt(Ptr child, int index) { attach(std::move(child), index); }

void Node::removeChild(Node* child) {
    auto it = std::find_if(_children.begin(), _children.end(),
                           [&](const Ptr& c) { return c.get() == child; });
    if (it == _children.end()) return;
    // Keep the child alive until its bookkeeping is done; whoever runs its code holds it too.
    Ptr keep = *it;
    _children.erase(it);
    keep->_parent = nullptr;
    markDirty();
    // Comes last, so the hooks run on a node that is already out of the list and has no parent.
    keep->setStageRecursive(nullptr);
}

void Node::removeAllChildren() {
    while (!_children.empty()) removeChild(_children.back().get());
}

void Node::removeFromParent() {
    if (_parent) _parent->removeChild(this);
}

// Sets the pointer on the way down and runs the hooks on the way back, children before their
// parent. A node already on the given stage ends the walk, so its subtree must always agree with
// it.
void Node::setStageRecursive(Stage* stage) {
    if (_stage == stage) return;
    bool wasOn = _stage != nullptr;
    _stage = stage;
    for (auto& c : _children) c->setStageRecursive(stage);
    if (stage && !wasOn) onAddedToStage();
    if (!stage && wasOn) onRemovedFromStage();
}

void Node::addEventListener(EventType type, const std::string& key, Handler handler) {
    auto& list = _listeners[type];
    for (auto& l : list)
        if (l->key == key) return;
    // Shared, so that dispatch can work on a copy of the list and still recognise a listener by
    // its pointer.
    list.push_back(std::make_shared<Listener>(Listener{key, std::move(handler)}));
}

void Node::removeEventListener(EventType type, const std::string& key) {
    auto it = _listeners.find(type);
    if (it == _listeners.end()) return;
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& l) { return l->key == key; }),
               list.end());
}

bool Node::hasEventListener(EventType type, const std::string& key) const {
    auto it = _listeners.find(type);
    if (it == _listeners.end()) return false;
    for (auto& l : it->second)
        if (l->key == key) return true;
    return false;
}

// Points at the live list, which handlers may change; copy it before running them.
const std::vector<std::shared_ptr<Node::Listener>>* Node::listeners(EventType type) const {
    auto it = _listeners.find(type);
    return it == _listeners.end() ? nullptr : &it->second;
}

Transform Node::globalTransform() const {
    Transform t = localTransform();
    // Walks outwards, putting each parent's transform around the result: a child at x 10 in a
    // parent at x 100 with scale 2 lands at 120.
    for (const Node* p = _parent; p; p = p->_parent) t = p->localTransform().then(t);
    return t;
}

Rect Node::localBounds() const {
    Rect r;
    for (auto& c : _children) {
        if (!c->_visible) continue;
        r = r.united(c->boundsInParent());
    }
    return r;
}

Rect Node::boundsInParent() const { return localTransform().apply(localBounds()); }

Rect Node::stageBounds() const { return globalTransform().apply(localBounds()); }

bool Node::hitContent(double, double) const { return false; }

std::string Node::prop(const std::string& key) const {
    auto it = _props.find(key);
    return it == _props.end() ? std::string() : it->second;
}

// The root adds no part, so its own path is empty. The unnamed third child of a root's child
// "menu" gives "menu.#2".
std::string Node::path() const {
    std::vector<std::string> parts;
    const Node* n = this;
    while (n && n->_parent) {
        parts.push_back(n->_name.empty() ? "#" + std::to_string(n->_parent->childIndex(n))
                                         : n->_name);
        n = n->_parent;
    }
    std::string out;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!out.empty()) out += '.';
        out += *it;
    }
    return out;
}

}  // namespace rt
