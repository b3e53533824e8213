/*
 * Carries input and phone life changes from a host to its stage, around a queue where services
 * leave work for later. Accepted input and both life changes drain that queue before they return,
 * so what was posted on the way has run by then. Nothing locks the queue, so posting and draining
 * belong on one thread.
 */
#include "platform/common/HostCore.h"

#include "runtime/Clip.h"
#include "runtime/Stage.h"
#include "runtime/render/Caches.h"

namespace platform {

void HostCore::provide(Services services) {
    // The callback holds this host's address, so copies of the services must not post once the
    // host is gone.
    services.post = [this](std::function<void()> fn) { post(std::move(fn)); };
    _services = std::move(services);
}

void HostCore::runPosted() {
    while (!_posted.empty()) {
        // Taken off the queue before it runs, because the callback may itself post or drain.
        auto fn = std::move(_posted.front());
        _posted.pop_front();
        if (fn) fn();
    }
}

template <class Deliver>
void HostCore::deliver(Deliver&& event) {
    // Input refused here is dropped, not kept for the return to the foreground.
    if (!takesInput()) return;
    beforeInput();
    event(*_stage);
    runPosted();
}

void HostCore::pointerDown(double x, double y) {
    deliver([&](rt::Stage& stage) { stage.pointerDown(x, y); });
}

void HostCore::pointerMove(double x, double y) {
    deliver([&](rt::Stage& stage) { stage.pointerMove(x, y); });
}

void HostCore::pointerUp(double x, double y) {
    deliver([&](rt::Stage& stage) { stage.pointerUp(x, y); });
}

void HostCore::key(int charCode) {
    deliver([&](rt::Stage& stage) { stage.keyDown(charCode); });
}

void HostCore::type(const std::string& utf8) {
    deliver([&](rt::Stage& stage) { stage.typeText(utf8); });
}

void HostCore::namedKey(const std::string& name) {
    deliver([&](rt::Stage& stage) { stage.namedKey(name); });
}

void HostCore::wheel(double x, double y, double notches) {
    deliver([&](rt::Stage& stage) { stage.wheel(x, y, notches); });
}

bool HostCore::takesText() const { return takesInput() && _stage->textInputWanted(); }

void HostCore::background() {
    if (!_stage || _background) return;
    // Set before the stage is told, so input sent from a callback meanwhile is already refused.
    _background = true;
    _stage->setActive(false);
    runPosted();
    wentToBackground();
}

void HostCore::foreground() {
    if (!_stage || !_background) return;
    _background = false;
    _stage->setActive(true);
    runPosted();
    cameToForeground();
}

void HostCore::lowMemory() {
    if (_services.audio) _services.audio->releaseMemory();
    if (_stage && _stage->root()) rt::render::dropCaches(*_stage->root());
}

}  // namespace platform
