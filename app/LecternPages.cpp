#include <cstdlib>

#include "app/Lectern.h"
#include "app/Session.h"
#include "app/commons/events/TouchToolEvent.h"
#include "app/ui/ParentGate.h"
#include "platform/Services.h"
#include "runtime/Library.h"
#include "runtime/Stage.h"
#include "runtime/TextField.h"

// The refresh every page change of the main timeline ends with, and the page turns of the
// touch source's swipes.

namespace app {

namespace {
constexpr int kSwipeDistance = 100;
}  // namespace

// --- the common refresh of every page change ---

void Lectern::refreshPage() {
    auto* con = child<rt::Clip>("mcCon");
    if (!con) return;
    // Whatever the page before was saying ends with it; not every page's own script says so.
    const int shown = con->currentFrame();
    if (shown != _refreshedPage && shown != _silencedPage) stopAllSound();
    // The new page's cards stand where the finger tapped the old page's control.
    if (shown != _refreshedPage) _session.taps.hold(*con);
    _refreshedPage = shown;
    _silencedPage = 0;
    showPageControls();
    if (rt::Node* bookMe = con->childByName("mcBookMe"))
        if (rt::Node* window = bookMe->childByName("mcWinBookList")) window->setVisible(false);
    // The page's recordings are decoded while the reader looks at it, so that a first tap
    // sounds as soon as a second.
    if (platform::Audio* audio = _session.services.audio)
        if (const rt::Library* library = con->library())
            audio->prepare(library->recordingsUnder(*con));
}

void Lectern::showPageControls() {
    auto* con = child<rt::Clip>("mcCon");
    if (!con) return;
    int page = con->currentFrame();
    int total = con->totalFrames();
    rt::Node* prev = childByName("btnPrev");
    rt::Node* next = childByName("btnNext");
    bool showPrev = page != 1;
    bool showNext = page == 1 || page != total;
    if (prev) prev->setVisible(showPrev);
    if (next) next->setVisible(showNext);
    if (auto* label = child<rt::TextField>("txtPage")) label->setText(pageLabel(page, total));
    // The index is only the way to a lesson and back: the lesson read last is where the child was.
    if (page > 1) _session.bookmarks.rememberPage(page);
    _session.progress.pageShown(page, stage() ? stage()->now() : 0);
}

std::string Lectern::pageLabel(int page, int) {
    return page < 10 ? "0" + std::to_string(page) : std::to_string(page);
}

// --- swipes ---

void Lectern::touchDown(const TouchToolEvent& e) {
    _session.progress.input(stage() ? stage()->now() : 0);
    _swipe.pressed = true;
    _swipe.startX = rt::wholeUnits(e.params.x);
    _swipe.startY = rt::wholeUnits(e.params.y);
    _swipe.direction.clear();
}

void Lectern::touchUp(const TouchToolEvent& e) {
    if (!_swipe.pressed) return;
    _swipe.currentX = rt::wholeUnits(e.params.x);
    _swipe.currentY = rt::wholeUnits(e.params.y);
    _swipe.distanceX = std::abs(_swipe.startX - _swipe.currentX);
    _swipe.distanceY = std::abs(_swipe.startY - _swipe.currentY);
    if (e.params.scrolled) {
        // A drag that moved a list or strip was that control's: no page turns under it.
    } else if (_swipe.distanceY >= _swipe.distanceX) {
        _swipe.direction = _swipe.startY > _swipe.currentY ? "up" : "down";
    } else if (_swipe.startX < _swipe.currentX) {
        _swipe.direction = "right";
        if (_swipe.distanceX > kSwipeDistance) turnToNext();
    } else {
        _swipe.direction = "left";
        if (_swipe.distanceX > kSwipeDistance) turnToPrevious();
    }
    _swipe.pressed = false;
    _swipe.startX = _swipe.startY = 0;
    _swipe.direction.clear();
}

void Lectern::turnToNext() {
    // A swipe across the parent gate must not turn the page the gate was asked from.
    if (currentFrameLabel() != "main" || ParentGate::current(_session)) return;
    auto* con = child<rt::Clip>("mcCon");
    if (!con || con->currentFrame() >= con->totalFrames()) return;
    con->gotoAndStop(con->currentFrame() + 1);
    refreshPage();
}

void Lectern::turnToPrevious() {
    if (currentFrameLabel() != "main" || ParentGate::current(_session)) return;
    auto* con = child<rt::Clip>("mcCon");
    if (!con || con->currentFrame() <= 1) return;
    con->gotoAndStop(con->currentFrame() - 1);
    refreshPage();
}

}  // namespace app
