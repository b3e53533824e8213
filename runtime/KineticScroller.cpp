/*
 * Turns finger, wheel and percent requests into one coordinate of a content node. A press runs
 * through startDrag, drag and fling: drag moves the content and keeps recent finger samples, and
 * fling turns these into a target that step then eases toward on the stage's clock. Direct moves
 * clear the animation first, since a later step would overwrite them. The content is held weakly,
 * so the methods here cope with its having gone.
 */
#include "runtime/KineticScroller.h"

#include <algorithm>
#include <cmath>

namespace rt {

namespace {
// Only the last stretch of the finger's path sets the throw speed, so a pause before the
// release ends in a gentle settle rather than a throw.
constexpr double kVelocityWindowMs = 100;
// The expo-out curve starts at 10·ln 2 times its mean speed; dividing by it makes the thrown
// content leave at the finger's speed.
const double kExpoOutStartSlope = 10 * std::log(2.0);
}  // namespace

// Shared ownership is needed, not just handy: setContent hands the stage weak_from_this(), which
// is empty for an object no shared_ptr owns.
std::shared_ptr<KineticScroller> KineticScroller::create(Stage& stage) {
    return std::make_shared<KineticScroller>(stage);
}

KineticScroller::KineticScroller(Stage& stage) : _stage(stage) {}

void KineticScroller::setContent(const std::shared_ptr<Node>& content, const Config& config) {
    _content = content;
    _config = config;
    _pressed = _following = _animating = false;
    _samples.clear();
    // The content's place at this moment becomes 0 %, so setting content that has already been
    // scrolled starts a new range from there.
    _origin = content ? axisPos() : 0;
    if (content) {
        bool vertical = _config.axis == Axis::Vertical;
        double x = (vertical ? content->x() : _origin) + _config.viewportX;
        double y = (vertical ? _origin : content->y()) + _config.viewportY;
        content->setMask(Rect{x, y, _config.viewportWidth, _config.viewportHeight});
    }
    // Registered here because weak_from_this() is still empty inside the constructor; the flag
    // keeps a second setContent from adding the scroller twice.
    if (!_registered) {
        _stage.addAnimator(weak_from_this());
        _registered = true;
    }
}

double KineticScroller::axisPos() const {
    auto c = _content.lock();
    if (!c) return 0;
    return _config.axis == Axis::Vertical ? c->y() : c->x();
}

void KineticScroller::setAxisPos(double v) {
    auto c = _content.lock();
    if (!c) return;
    if (_config.axis == Axis::Vertical)
        c->setY(v);
    else
        c->setX(v);
}

double KineticScroller::minPos() const {
    auto c = _content.lock();
    if (!c) return _origin;
    // Measured afresh on each call, so content that grows widens the range. With the origin at
    // 100, an extent of 2000 and a viewport ending at 1334 the result is 100 - 666 = -566. The
    // floor of 0 below keeps minPos from passing maxPos, which std::clamp relies on.
    Rect b = c->localBounds();
    double extent =
        _config.axis == Axis::Vertical ? (b.y + b.h) * c->scaleY() : (b.x + b.w) * c->scaleX();
    double view = _config.axis == Axis::Vertical ? _config.viewportY + _config.viewportHeight
                                                 : _config.viewportX + _config.viewportWidth;
    return _origin - std::max(0.0, extent - view);
}

double KineticScroller::clampToRange(double v) const { return std::clamp(v, minPos(), maxPos()); }

double KineticScroller::positionPercent() const {
    double range = maxPos() - minPos();
    return range > 0 ? (maxPos() - axisPos()) / range * 100 : 0;
}

void KineticScroller::setPositionPercent(double percent, bool animate) {
    double target = maxPos() - (maxPos() - minPos()) * std::clamp(percent, 0.0, 100.0) / 100;
    if (animate)
        animateTo(target);
    else {
        _animating = false;
        setAxisPos(target);
    }
}

void KineticScroller::animateTo(double target) {
    _animFrom = axisPos();
    _animTo = target;
    _animStart = _stage.now();
    _animating = _animFrom != _animTo;
    if (!_animating) setAxisPos(target);
}

void KineticScroller::startDrag(double stageX, double stageY) {
    if (!_content.lock()) return;
    _pressed = true;
    _following = false;
    _animating = false;
    _pressFinger = fingerAxis(stageX, stageY);
    _pressOther = _config.axis == Axis::Vertical ? stageX : stageY;
    _startPos = axisPos();
    _samples.clear();
    _samples.push_back({_stage.now(), _pressFinger});
}

void KineticScroller::drag(double stageX, double stageY) {
    if (!_pressed) return;
    double f = fingerAxis(stageX, stageY);
    _samples.push_back({_stage.now(), f});
    // Two samples stay even when old, so that fling has a pair to measure; it judges their age
    // itself.
    while (_samples.size() > 2 && _stage.now() - _samples.front().t > kVelocityWindowMs)
        _samples.pop_front();
    if (!_following) {
        if (std::abs(f - _pressFinger) < _config.holdDistance) return;
        _following = true;
        // From here the press scrolls this content and is nobody else's gesture.
        _stage.claimGesture();
        // Anchored where the hold distance was passed, not at the press, so the content does not
        // jump. Pressed at 300 and following from 312, a finger at 320 has moved it by 8.
        _anchorFinger = f;
        _startPos = axisPos();
    }
    double raw = _startPos + (f - _anchorFinger);
    // Beyond either end the content moves half as far as the finger.
    double lo = minPos(), hi = maxPos();
    if (raw > hi) raw = hi + (raw - hi) / 2;
    if (raw < lo) raw = lo + (raw - lo) / 2;
    setAxisPos(raw);
}

void KineticScroller::fling() {
    if (!_pressed) return;
    _pressed = false;
    double pos = axisPos();
    double velocity = 0;  // units per ms
    if (_following && _samples.size() >= 2) {
        const Sample& a = _samples.front();
        const Sample& b = _samples.back();
        // Two samples at the same time would divide by zero, and a last sample older than the
        // window means the finger rested before release; both leave the speed at 0.
        if (b.t - a.t > 0 && _stage.now() - b.t <= kVelocityWindowMs)
            velocity = (b.finger - a.finger) / (b.t - a.t);
    }
    _following = false;
    _samples.clear();
    // At 1 unit per ms over 500 ms this is 500 / 6.93, about 72 units.
    double throwDistance = velocity * _config.durationMs / kExpoOutStartSlope;
    animateTo(clampToRange(pos + throwDistance));
}

void KineticScroller::wheel(double notches) {
    if (_pressed || !_content.lock()) return;
    // A desktop list answers its wheel at once; easing each notch would lag behind a fast spin.
    _animating = false;
    setAxisPos(clampToRange(axisPos() + notches * _config.wheelStep));
}

bool KineticScroller::step(double nowMs) {
    if (!_animating) return false;
    if (!_content.lock()) {
        _animating = false;
        return false;
    }
    double t = nowMs - _animStart;
    if (t >= _config.durationMs) {
        // Ends on the exact target, whatever rounding the curve leaves.
        setAxisPos(_animTo);
        _animating = false;
        return false;
    }
    setAxisPos(applyEase(_config.ease, t, _animFrom, _animTo - _animFrom, _config.durationMs));
    return true;
}

}  // namespace rt
