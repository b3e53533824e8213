#include "app/ui/TapGuard.h"

#include <algorithm>
#include <cmath>

#include "runtime/Clip.h"
#include "runtime/Shape.h"
#include "runtime/Stage.h"

namespace app {

void TapGuard::hold(rt::Clip& root, double ms) {
    rt::Stage* stage = root.stage();
    if (!stage) return;
    const double until = stage->now() + ms;
    _until = std::max(_until, until);
    _holding = true;
    apply(root);
    std::weak_ptr<rt::Node> weak = root.weak();
    stage->setTimeout(ms, weak, [this, weak, until] {
        auto node = weak.lock();
        // A later hold has its own timer, which ends the guard.
        if (!node || until < _until) return;
        _holding = false;
        if (rt::Clip* clip = node->asClip()) apply(*clip);
    });
}

void TapGuard::pin(rt::Clip& root) {
    ++_pins;
    _pinRoot = root.weak();
    apply(root);
}

void TapGuard::release(rt::Clip& root, double holdMs) {
    if (_pins > 0) --_pins;
    if (holdMs > 0) hold(root, holdMs);
    apply(root);
}

void TapGuard::apply(rt::Clip& held) {
    if (_shield && _shield->parent()) _shield->removeFromParent();
    rt::Clip* target = &held;
    if (auto pinned = _pinRoot.lock(); pinned && _pins > 0 && pinned->asClip())
        target = pinned->asClip();
    rt::Clip& root = *target;
    rt::Stage* stage = root.stage();
    if (!holding() || !stage) return;
    if (!_shield) {
        _shield = std::make_shared<rt::Shape>();
        _shield->setName("tapGuard");
    }
    // No paint: the shield is never seen, only hit.
    rt::ShapeItem area;
    // The shield lies in the held clip's own coordinates, which a safe area may shift.
    if (_pins > 0) {
        const rt::Point from = root.globalToLocal({0, 0});
        const rt::Point to = root.globalToLocal({stage->width(), stage->height()});
        area.x = std::min(from.x, to.x);
        area.y = std::min(from.y, to.y);
        area.w = std::abs(to.x - from.x);
        area.h = std::abs(to.y - from.y);
    } else {
        const rt::Point finger = root.globalToLocal({stage->pointerX(), stage->pointerY()});
        const rt::Point reach = root.globalToLocal({stage->pointerX() + kReach, stage->pointerY()});
        area.type = rt::ShapeItem::Type::Circle;
        area.x = finger.x;
        area.y = finger.y;
        area.r = std::hypot(reach.x - finger.x, reach.y - finger.y);
    }
    _shield->setItems({area});
    // Topmost, over whatever the change has just added.
    root.addChild(_shield);
}

}  // namespace app
