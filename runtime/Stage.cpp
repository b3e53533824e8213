/*
 * Runs a display tree: its clock and timers, the steps of each frame, and the routing of input.
 * Time moves only through advanceTime, and displayFrame then advances clips, frame listeners,
 * tweens and animators by that clock before it hands the changed area to onDraw. Pointer input is
 * hit-tested from the root, updates button states and focus, and is then dispatched from the
 * target up to the root and on to the stage's own listeners. Handlers may change the tree and the
 * lists at any point, so the loops work on copies and weak references and check again before each
 * call.
 */
#include "runtime/Stage.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "runtime/Button.h"
#include "runtime/Clip.h"
#include "runtime/TextField.h"
#include "runtime/render/RenderContext.h"

namespace rt {

namespace {
// Shared by every stage of the process, so it is atomic: a frame compares only the serials of its
// own tree against the value it read at its start, and every node made on its thread after that
// read has a serial at least as high, whatever other threads make meanwhile.
std::atomic<uint64_t> g_serial{1};

// The interactive target under a point given in `n`'s parent coordinates. `hit` tells whether
// any drawn content of the subtree lies under the point, even when no node in it is a target.
Node* hitNode(Node& n, Point p, bool& hit) {
    if (!n.visible()) return nullptr;
    // The mask is in the parent's coordinates, so it is tested with the point before it is
    // converted.
    if (const Rect* m = n.mask(); m && !m->contains(p.x, p.y)) return nullptr;
    Point l = n.localTransform().invert(p);
    switch (n.kind()) {
        case NodeKind::Button:
        case NodeKind::Text:
            if (!n.hitContent(l.x, l.y)) return nullptr;
            hit = true;
            // A disabled node still reports the hit, so it covers what lies beneath and the clip
            // around it can become the target.
            return n.mouseEnabled() ? &n : nullptr;
        case NodeKind::Shape:
        case NodeKind::Bitmap:
            if (n.hitContent(l.x, l.y)) hit = true;
            return nullptr;
        case NodeKind::Clip: {
            auto& kids = n.children();
            // Goes from the last child to the first, and the first one with content under the
            // point decides; siblings behind it are not asked. A clip has no content of its own
            // here, so one without a hit child is not hit.
            for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
                bool h = false;
                Node* t = hitNode(**it, l, h);
                if (!h) continue;
                hit = true;
                if (t && n.mouseChildren()) return t;
                // The child was hit but gave no usable target, so this clip takes its place. If it
                // is disabled too, null goes up with the hit still set and the next clip decides.
                return n.mouseEnabled() ? &n : nullptr;
            }
            return nullptr;
        }
    }
    return nullptr;
}

void collectPlaying(Node& n, std::vector<std::weak_ptr<Clip>>& out) {
    if (auto* c = n.asClip()) {
        // A clip with a single frame has nowhere to advance to. The test must match anyPlaying,
        // which decides whether frames are needed for clips at all.
        if (c->isPlaying() && c->totalFrames() > 1)
            out.push_back(std::static_pointer_cast<Clip>(c->self()));
    }
    for (auto& k : n.children())
        if (k->kind() == NodeKind::Clip) collectPlaying(*k, out);
}

// The box a press target covers on the display: its drawn content and, for a button, its hit
// area, which may reach beyond the looks (or stand alone, for a button with no looks).
Rect pressBox(Node& n) {
    Rect box = n.stageBounds();
    if (n.kind() == NodeKind::Button)
        if (Clip* area = static_cast<Button&>(n).hitArea())
            box = box.united(n.globalTransform().apply(area->boundsInParent()));
    return box;
}

bool anyPlaying(const Node& n) {
    if (n.kind() == NodeKind::Clip) {
        auto& c = static_cast<const Clip&>(n);
        if (c.isPlaying() && c.totalFrames() > 1) return true;
    }
    for (auto& k : n.children())
        if (k->kind() == NodeKind::Clip && anyPlaying(*k)) return true;
    return false;
}
}  // namespace

// Relaxed order is enough, since the counter hands out distinct numbers and publishes no other
// data.
uint64_t Stage::nextSerial() { return g_serial.fetch_add(1, std::memory_order_relaxed); }

Stage::Stage(double width, double height, double fps)
    : _width(width),
      _height(height),
      _fps(fps),
      _render(std::make_shared<render::RenderContext>()) {}

void Stage::setRenderContext(std::shared_ptr<render::RenderContext> context) {
    if (!context || context == _render) return;
    _render = std::move(context);
    // What was drawn was drawn with the other context's fonts.
    markDirty();
}

Stage::~Stage() {
    // The nodes may be held elsewhere and outlive the stage, so their raw pointers to it are
    // cleared.
    if (_root) _root->setStageRecursive(nullptr);
}

void Stage::setRoot(std::shared_ptr<Clip> root) {
    if (_root) _root->setStageRecursive(nullptr);
    _root = std::move(root);
    if (!_root) return;
    _root->setStageRecursive(this);
    _dirty = true;
    // Comes after the root is on the stage, so what the first frame runs can already reach it.
    _root->enterFirstFrame();
}

// ---------------------------------------------------------------- timers

void Stage::setTimeout(double ms, std::weak_ptr<Node> owner, std::function<void()> fn) {
    // Read before the owner is moved away. It tells a timer made without an owner, which runs
    // regardless, from one whose owner has died since.
    bool hasOwner = !owner.expired();
    _timers.push_back(
        {_now + std::max(0.0, ms), _timerSeq++, std::move(owner), hasOwner, std::move(fn)});
}

std::optional<double> Stage::nextTimerDue() const {
    std::optional<double> best;
    for (auto& t : _timers)
        if (!best || t.due < *best) best = t.due;
    return best;
}

void Stage::advanceTime(double toMs) {
    // Searches afresh on each pass, because a callback may set more timers. When advancing from 0
    // to 100, a timer due at 30 that sets another for 50 ms later has that one run at 80 in the
    // same call.
    for (;;) {
        auto it = std::min_element(_timers.begin(), _timers.end(), [](auto& a, auto& b) {
            return a.due < b.due || (a.due == b.due && a.seq < b.seq);
        });
        if (it == _timers.end() || it->due > toMs) break;
        // Taken out of the list before it runs, since the callback may change the list and leave
        // the iterator invalid.
        Timer t = std::move(*it);
        _timers.erase(it);
        // The clock stands at the timer's own due time while it runs, so delays set inside count
        // from there; it never goes back.
        _now = std::max(_now, t.due);
        if (t.hasOwner) {
            auto owner = t.owner.lock();
            // A timer whose owner is gone or off the stage at its due time is dropped, not put
            // off.
            if (!owner || !owner->onStage()) continue;
            t.fn();
        } else {
            t.fn();
        }
    }
    _now = std::max(_now, toMs);
}

// ---------------------------------------------------------------- frames

bool Stage::needsFrames() const {
    if (!_tweens.empty() || !_frameListeners.empty()) return true;
    for (auto& w : _animators)
        if (auto a = w.lock(); a && a->active()) return true;
    return _root && anyPlaying(*_root);
}

void Stage::displayFrame() {
    ++_frameCount;
    // With the counter at 50, existing nodes have serials up to 49, and a clip numbered 50 or more
    // does not advance in this frame.
    const uint64_t bornBefore = g_serial.load(std::memory_order_relaxed);
    if (_root) {
        // Collected before any clip advances, because advancing may change the tree. The weak
        // references let a clip removed by an earlier one be skipped.
        std::vector<std::weak_ptr<Clip>> playing;
        collectPlaying(*_root, playing);
        for (auto& w : playing) {
            auto c = w.lock();
            if (!c || !c->onStage() || c->serial() >= bornBefore) continue;
            c->advance();
        }
    }

    // The copy allows erasing from the real list inside the loop, and a listener added by another
    // first runs in the next frame.
    auto listeners = _frameListeners;
    for (auto& l : listeners) {
        auto owner = l->owner.lock();
        if (!owner) {
            std::erase(_frameListeners, l);
            continue;
        }
        // A listener whose owner is off the stage stays registered and runs again once the owner
        // is back.
        if (owner->onStage()) l->fn();
    }

    // Completion callbacks may start or replace tweens and so move the elements, so each tween is
    // found again by its id. One started during the loop waits for the next frame.
    std::vector<uint64_t> ids;
    for (auto& t : _tweens) ids.push_back(t.id);
    for (uint64_t id : ids) {
        auto it = std::find_if(_tweens.begin(), _tweens.end(), [&](auto& t) { return t.id == id; });
        if (it == _tweens.end()) continue;
        auto node = it->node.lock();
        if (!node) {
            _tweens.erase(it);
            continue;
        }
        double t = _now - it->start;
        // With a start at 1000 and a duration of 200, a frame at 1100 eases with t at 100, and one
        // at 1200 or later sets the exact end value. A duration of 0 ends at the first frame
        // without reaching the easing.
        if (t >= it->duration) {
            setTweenProp(*node, it->prop, it->to);
            // The callback is moved out and the tween erased before it runs, so it may start a new
            // tween on the same property.
            auto done = std::move(it->done);
            _tweens.erase(it);
            if (done) done();
        } else {
            setTweenProp(*node, it->prop,
                         applyEase(it->ease, t, it->from, it->to - it->from, it->duration));
        }
    }

    auto animators = _animators;
    for (auto& w : animators) {
        auto a = w.lock();
        if (a && a->active()) a->step(_now);
    }
    std::erase_if(_animators, [](auto& w) { return w.expired(); });

    if (_dirty) {
        // Cleared before drawing, so a change made inside onDraw is kept for the next frame.
        _dirty = false;
        auto now = render::DisplayList::of(*this);
        // Without damage nothing is drawn, although something was marked dirty.
        if (auto area = render::DisplayList::damage(_drawn, now)) {
            _damage = *area;
            _drawn = std::move(now);
            ++_draws;
            if (onDraw) onDraw();
        }
    }
}

// Records the present tree as drawn over the whole stage, without calling onDraw, so the next
// frame is compared against it.
void Stage::markDrawn() {
    _drawn = render::DisplayList::of(*this);
    _damage = {0, 0, _width, _height};
    _dirty = false;
    ++_draws;
}

void Stage::addEnterFrame(const std::string& key, std::weak_ptr<Node> owner,
                          std::function<void()> fn) {
    // Compares the identity of the owners, which works even for expired ones. The same key under
    // two owners makes two listeners, yet removeEnterFrame drops the key for all owners.
    for (auto& l : _frameListeners)
        if (l->key == key && !l->owner.owner_before(owner) && !owner.owner_before(l->owner)) return;
    _frameListeners.push_back(
        std::make_shared<FrameListener>(FrameListener{key, std::move(owner), std::move(fn)}));
}

void Stage::removeEnterFrame(const std::string& key) {
    std::erase_if(_frameListeners, [&](auto& l) { return l->key == key; });
}

// ---------------------------------------------------------------- tweens

void setTweenProp(Node& node, TweenProp prop, double value) {
    switch (prop) {
        case TweenProp::Alpha:
            node.setAlpha(value);
            break;
        case TweenProp::X:
            node.setX(value);
            break;
        case TweenProp::Y:
            node.setY(value);
            break;
        case TweenProp::ScaleX:
            node.setScaleX(value);
            break;
        case TweenProp::ScaleY:
            node.setScaleY(value);
            break;
    }
}

double getTweenProp(const Node& node, TweenProp prop) {
    switch (prop) {
        case TweenProp::Alpha:
            return node.alpha();
        case TweenProp::X:
            return node.x();
        case TweenProp::Y:
            return node.y();
        case TweenProp::ScaleX:
            return node.scaleX();
        case TweenProp::ScaleY:
            return node.scaleY();
    }
    return 0;
}

void Stage::tween(const std::shared_ptr<Node>& node, TweenProp prop, double to, double durationMs,
                  Ease ease, std::function<void()> onComplete) {
    if (!node) return;
    // A new tween replaces the one running on the same property, whose completion callback is then
    // not called. It starts from the value reached: a fade in stopped at 0.4 fades out from 0.4.
    std::erase_if(_tweens, [&](auto& t) { return t.prop == prop && t.node.lock() == node; });
    _tweens.push_back({node, prop, getTweenProp(*node, prop), to, _now, durationMs, ease,
                       std::move(onComplete), ++_tweenSeq});
}

bool Stage::tweening(const Node* node, TweenProp prop) const {
    for (auto& t : _tweens)
        if (t.prop == prop && t.node.lock().get() == node) return true;
    return false;
}

void Stage::addAnimator(std::weak_ptr<Animator> animator) {
    for (auto& w : _animators)
        if (!w.owner_before(animator) && !animator.owner_before(w)) return;
    _animators.push_back(std::move(animator));
}

// ---------------------------------------------------------------- stage listeners

void Stage::addEventListener(EventType type, const std::string& key, Handler handler,
                             std::weak_ptr<Node> owner) {
    auto& list = _stageListeners[type];
    // Dead entries go first, so a key left behind by a destroyed owner does not block its new use.
    std::erase_if(list, [](auto& l) { return l->owner.expired(); });
    for (auto& l : list)
        if (l->key == key) return;
    list.push_back(
        std::make_shared<StageListener>(StageListener{key, std::move(handler), std::move(owner)}));
}

void Stage::removeEventListener(EventType type, const std::string& key) {
    auto it = _stageListeners.find(type);
    if (it != _stageListeners.end())
        std::erase_if(it->second, [&](auto& l) { return l->key == key; });
}

bool Stage::hasEventListener(EventType type, const std::string& key) const {
    auto it = _stageListeners.find(type);
    if (it == _stageListeners.end()) return false;
    for (auto& l : it->second)
        if (l->key == key && !l->owner.expired()) return true;
    return false;
}

// ---------------------------------------------------------------- input

Node* Stage::hitTest(double x, double y) const {
    if (!_root) return nullptr;
    bool hit = false;
    return hitNode(*_root, {x, y}, hit);
}

void Stage::dispatch(EventType type, Node* target, double x, double y, int charCode, double wheel) {
    Event ev;
    ev.type = type;
    ev.stageX = x;
    ev.stageY = y;
    ev.charCode = charCode;
    ev.wheel = wheel;
    ev.target = target;
    // The chain holds every node on the way alive, whatever the handlers remove.
    std::vector<Node::Ptr> chain;
    // The route is fixed before the first handler runs, so moving a node meanwhile does not change
    // who hears the event. Without a target the chain is empty and the event goes straight to the
    // stage's listeners.
    for (Node* n = target; n; n = n->parent()) chain.push_back(n->self());
    for (auto& node : chain) {
        // Checked between nodes only: once a handler stops the event, the other listeners of the
        // same node still get it.
        if (ev.propagationStopped) return;
        auto* list = node->listeners(type);
        if (!list || list->empty()) continue;
        auto copy = *list;
        for (auto& l : copy) {
            // Looked up again for each listener, so one removed by an earlier handler is not
            // called. One added meanwhile is not in the copy and waits for the next event.
            auto* now = node->listeners(type);
            if (!now || std::find(now->begin(), now->end(), l) == now->end()) continue;
            ev.currentTarget = node.get();
            l->handler(ev);
        }
    }
    if (ev.propagationStopped) return;
    dispatchToStage(ev);
}

void Stage::dispatchToStage(Event& ev) {
    auto it = _stageListeners.find(ev.type);
    if (it == _stageListeners.end()) return;
    auto copy = it->second;
    for (auto& l : copy) {
        auto owner = l->owner.lock();
        // A stage listener is called only while its owner is alive, so one added with an empty
        // owner is not called. The owner need not be on the stage.
        if (!owner) continue;
        auto& now = _stageListeners[ev.type];
        if (std::find(now.begin(), now.end(), l) == now.end()) continue;
        ev.currentTarget = nullptr;
        l->handler(ev);
    }
    std::erase_if(_stageListeners[ev.type], [](auto& l) { return l->owner.expired(); });
}

void Stage::updateOver(Node* target) {
    auto prev = _overTarget.lock();
    if (prev.get() == target) return;
    if (prev && prev->kind() == NodeKind::Button)
        static_cast<Button*>(prev.get())->setState(Button::State::Up);
    _overTarget = target ? target->weak() : std::weak_ptr<Node>();
    if (target && target->kind() == NodeKind::Button) {
        // Coming back to the button that was pressed, with the pointer still held, shows it down
        // again.
        bool down = _pressed && _downTarget.lock().get() == target;
        static_cast<Button*>(target)->setState(down ? Button::State::Down : Button::State::Over);
    }
}

void Stage::pointerDown(double x, double y) {
    _px = x;
    _py = y;
    _pressed = true;
    _gestureClaimed = false;
    _pressX = x;
    _pressY = y;
    _stray = 0;
    Node* t = hitTest(x, y);
    // Keeps the target alive through the state changes and handlers below, which use the raw
    // pointer.
    Node::Ptr keep = t ? t->self() : nullptr;
    _downTarget = t ? t->weak() : std::weak_ptr<Node>();
    // Measured before the button changes to its down look, so that look cannot alter the box.
    _pressBox = t ? pressBox(*t) : Rect{};
    updateOver(t);
    // Needed besides updateOver, which returns at once when the pointer was already over the
    // button.
    if (t && t->kind() == NodeKind::Button) static_cast<Button*>(t)->setState(Button::State::Down);
    auto* field = dynamic_cast<TextField*>(t);
    // A press on anything but an input field clears the focus. This comes before the dispatch, so
    // a handler may still set another.
    setFocus(field && field->isInput() ? field : nullptr);
    dispatch(EventType::PointerDown, t, x, y);
}

void Stage::noteStray(double x, double y) {
    // Keeps the largest distance on either axis since the press, not the last one: going 30 to the
    // right and back leaves 30.
    if (_pressed) _stray = std::max({_stray, std::abs(x - _pressX), std::abs(y - _pressY)});
}

void Stage::pointerMove(double x, double y) {
    _px = x;
    _py = y;
    noteStray(x, y);
    Node* t = hitTest(x, y);
    Node::Ptr keep = t ? t->self() : nullptr;
    updateOver(t);
    dispatch(EventType::PointerMove, t, x, y);
}

void Stage::pointerUp(double x, double y) {
    _px = x;
    _py = y;
    // Must come before _pressed is cleared, since strays are noted only during a press.
    noteStray(x, y);
    Node* t = hitTest(x, y);
    Node::Ptr keep = t ? t->self() : nullptr;
    auto down = _downTarget.lock();
    // A click is judged against where the target stood at the press: press feedback that grows
    // or shifts it, or a label inside it that the release happens to land on, loses no tap.
    // A press that travelled is a drag (a scroll, a swipe), never a click.
    bool click = down && down->onStage() && _stray <= kClickTolerance && _pressBox.contains(x, y);
    _pressed = false;
    _downTarget.reset();
    if (down && down->kind() == NodeKind::Button)
        static_cast<Button*>(down.get())
            ->setState(down.get() == t ? Button::State::Over : Button::State::Up);
    dispatch(EventType::PointerUp, t, x, y);
    // The click goes to the node that was pressed, not the one under the release, and is left out
    // if a PointerUp handler took that node off the stage.
    if (click && down->onStage()) dispatch(EventType::Click, down.get(), x, y);
}

TextField* Stage::focus() const {
    auto f = _focus.lock();
    // A field off the stage does not count as focused, but it is still remembered and has the
    // focus again if it returns.
    return f && f->onStage() ? static_cast<TextField*>(f.get()) : nullptr;
}

void Stage::setFocus(TextField* field) {
    auto prev = _focus.lock();
    if (prev.get() == field) return;
    _focus = field ? field->weak() : std::weak_ptr<Node>();
    if (prev) prev->markDirty();
    if (field) field->markDirty();
}

void Stage::keyDown(int charCode) {
    TextField* f = focus();
    Node::Ptr keep = f ? f->self() : nullptr;
    dispatch(EventType::KeyDown, f, _px, _py, charCode);
    // The deletion follows the handlers, so one that takes the field off the stage prevents it.
    if (f && f->isInput() && f->onStage() && charCode == 8) f->deleteBackward();
}

void Stage::namedKey(const std::string& name) {
    Event e;
    e.type = EventType::NamedKey;
    e.key = name;
    dispatchToStage(e);
}

void Stage::wheel(double x, double y, double notches) {
    Node* t = hitTest(x, y);
    Node::Ptr keep = t ? t->self() : nullptr;
    dispatch(EventType::Wheel, t, x, y, 0, notches);
}

void Stage::setActive(bool active) {
    if (active == _active) return;
    _active = active;
    Event e;
    e.type = active ? EventType::Activate : EventType::Deactivate;
    dispatchToStage(e);
    // What was drawn before may be gone with the surface; the first frame back draws it all.
    if (active) markDirty();
}

bool Stage::textInputWanted() const {
    TextField* f = focus();
    if (!f || !f->isInput() || !f->onStage()) return false;
    // A focused field may sit inside a hidden panel, so each ancestor must be visible too.
    for (const Node* n = f; n; n = n->parent())
        if (!n->visible()) return false;
    return true;
}

void Stage::typeText(const std::string& utf8) {
    if (TextField* f = focus(); f && f->isInput()) f->insertText(utf8);
}

}  // namespace rt
