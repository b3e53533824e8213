/*
 * Turns the stage's pointer events into numbered touch samples in local coordinates and passes
 * them to its own keyed listeners. The tool must be on a stage before InitTouchMode(), since
 * attaching does nothing without one. Each event then runs through onPointer(), which builds the
 * sample, sends it and, if marks are on, updates them. touchCTR ties a gesture together: a press
 * raises it, and later moves and releases find their mark by that number.
 */
#include "app/commons/utils/TouchTool.h"

#include <algorithm>

#include "app/commons/models/Config.h"
#include "runtime/Shape.h"
#include "runtime/Stage.h"

namespace app {

namespace {
// Attaching and detaching must use the same keys, or the stage's listeners are not found again.
const char* const kDownKey = "TouchTool.down";
const char* const kMoveKey = "TouchTool.move";
const char* const kUpKey = "TouchTool.up";
constexpr double kMarkRadius = 10;
constexpr double kMarkAlpha = 0.5;
}  // namespace

const std::vector<unsigned> TouchTool::aColours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00,
                                                   0xFF00FF, 0x00FFFF, 0xFFFFFF};

// The marks' parent is held weakly; once it is gone, or when it was null, no marks are drawn.
TouchTool::TouchTool(rt::Node* parent) {
    setName("touchTool");
    // It covers nothing, so it must never be the target of a press itself.
    setMouseEnabled(false);
    setMouseChildren(false);
    if (parent) _marksParent = parent->weak();
}

TouchTool::~TouchTool() = default;

void TouchTool::InitTouchMode() {
    // Every mode, "mouse" and the empty default included, reads the one pointer.
    attachListeners();
}

void TouchTool::ChangeTouchMode(const std::string& mode) {
    try {
        detachListeners();
    } catch (...) {
        // A listener that cannot be detached is attached again below under the same key, which
        // replaces nothing and adds nothing.
    }
    // The mode is only recorded; the same pointer listeners are attached whatever it says. Without
    // a context it is not kept.
    if (context()) context()->touchSettings().SYSTEM_TOUCH_MODE = mode;
    attachListeners();
}

void TouchTool::attachListeners() {
    rt::Stage* s = stage();
    if (!s) return;
    auto me = std::static_pointer_cast<TouchTool>(self());
    // The stage's handlers hold the tool weakly, so they do not keep it alive, and an event after
    // its end does nothing.
    std::weak_ptr<TouchTool> weakMe = me;
    auto relay = [weakMe](const std::string& type) {
        return [weakMe, type](rt::Event& ev) {
            if (auto t = weakMe.lock()) t->onPointer(type, ev);
        };
    };
    s->addEventListener(rt::EventType::PointerDown, kDownKey, relay(TouchToolEvent::TOUCH_DOWN),
                        weak());
    s->addEventListener(rt::EventType::PointerMove, kMoveKey, relay(TouchToolEvent::TOUCH_MOVE),
                        weak());
    s->addEventListener(rt::EventType::PointerUp, kUpKey, relay(TouchToolEvent::TOUCH_UP), weak());
}

void TouchTool::detachListeners() {
    rt::Stage* s = stage();
    if (!s) return;
    s->removeEventListener(rt::EventType::PointerDown, kDownKey);
    s->removeEventListener(rt::EventType::PointerMove, kMoveKey);
    s->removeEventListener(rt::EventType::PointerUp, kUpKey);
}

// The first listener under a type and key stays and a second one is ignored; to replace it, remove
// it first.
void TouchTool::addEventListener(const std::string& type, const std::string& key, Listener fn) {
    for (auto& e : _listeners)
        if (e.type == type && e.key == key) return;
    _listeners.push_back({type, key, std::make_shared<Listener>(std::move(fn))});
}

void TouchTool::removeEventListener(const std::string& type, const std::string& key) {
    std::erase_if(_listeners, [&](const Entry& e) { return e.type == type && e.key == key; });
}

void TouchTool::onPointer(const std::string& type, const rt::Event& ev) {
    // Only a press raises the number, so the first touch is 1 and its moves and release carry 1
    // too.
    if (type == TouchToolEvent::TOUCH_DOWN) ++touchCTR;
    rt::Point p = globalToLocal({ev.stageX, ev.stageY});
    rt::Stage* st = stage();
    TouchSample sample{p.x, p.y, touchCTR, st && st->gestureClaimed()};
    // The event goes out before the mark is handled, so a listener sees the state before it.
    send(TouchToolEvent(type, sample));
    if (!context() || !context()->touchSettings().SYSTEM_SHOW_BLOBS) return;
    if (type == TouchToolEvent::TOUCH_DOWN)
        addBlob(sample);
    else if (type == TouchToolEvent::TOUCH_MOVE)
        moveBlob(sample);
    else
        removeBlob(sample);
}

void TouchTool::send(const TouchToolEvent& event) {
    // A copy, and each listener kept alive while it runs: a listener may remove listeners.
    std::vector<std::shared_ptr<Listener>> targets;
    for (auto& e : _listeners)
        if (e.type == event.type()) targets.push_back(e.fn);
    for (auto& fn : targets) {
        // Skips a listener that an earlier one removed during this send. One added meanwhile is
        // not in the copy and waits for the next event.
        bool stillThere = std::any_of(_listeners.begin(), _listeners.end(),
                                      [&](const Entry& e) { return e.fn == fn; });
        if (stillThere) (*fn)(event);
    }
}

void TouchTool::addBlob(const TouchSample& s) {
    auto parent = _marksParent.lock();
    if (!parent) return;
    // The number wraps round the seven colours: touch 8 gives 8 % 7 = 1, green. Each byte is then
    // scaled from 0..255 to 0..1.
    unsigned rgb = aColours[static_cast<size_t>(s.z) % aColours.size()];
    auto mark = std::make_shared<rt::Shape>();
    mark->drawCircle(0, 0, kMarkRadius,
                     rt::Color{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                               (rgb & 0xFF) / 255.0, 1});
    mark->setAlpha(kMarkAlpha);
    mark->setX(s.x);
    mark->setY(s.y);
    aBlobs.push_back({s.z, mark});
    parent->addChild(mark);
}

// A pointer moving with no press carries the number of a mark already removed, so nothing is found
// and nothing moves.
void TouchTool::moveBlob(const TouchSample& s) {
    auto it =
        std::find_if(aBlobs.begin(), aBlobs.end(), [&](const Blob& b) { return b.id == s.z; });
    if (it == aBlobs.end()) return;
    it->mark->setX(s.x);
    it->mark->setY(s.y);
}

void TouchTool::removeBlob(const TouchSample& s) {
    auto it =
        std::find_if(aBlobs.begin(), aBlobs.end(), [&](const Blob& b) { return b.id == s.z; });
    if (it == aBlobs.end()) return;
    // Both the display and aBlobs hold the mark, so it has to leave both; it leaves the display
    // first, while `it` is still valid.
    it->mark->removeFromParent();
    aBlobs.erase(it);
}

}  // namespace app
