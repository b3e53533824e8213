#include "app/ui/TapGuard.h"

#include <algorithm>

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
    apply(root);
}

void TapGuard::release(rt::Clip& root, double holdMs) {
    if (_pins > 0) --_pins;
    if (holdMs > 0) hold(root, holdMs);
    apply(root);
}

void TapGuard::apply(rt::Clip& root) {
    if (_shield && _shield->parent()) _shield->removeFromParent();
    rt::Stage* stage = root.stage();
    if (!holding() || !stage) return;
    if (!_shield) {
        _shield = std::make_shared<rt::Shape>();
        _shield->setName("tapGuard");
    }
    // No paint: the shield is never seen, only hit.
    rt::ShapeItem area;
    if (_pins > 0) {
        area.w = stage->width();
        area.h = stage->height();
    } else {
        area.type = rt::ShapeItem::Type::Circle;
        area.x = stage->pointerX();
        area.y = stage->pointerY();
        area.r = kReach;
    }
    _shield->setItems({area});
    // Topmost, over whatever the change has just added.
    root.addChild(_shield);
}

}  // namespace app
