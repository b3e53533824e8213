#include "app/Lectern.h"

#include <optional>

#include "app/BookmarkStore.h"
#include "app/Session.h"
#include "app/commons/events/TouchToolEvent.h"
#include "app/commons/utils/TouchTool.h"
#include "app/record/VoiceMode.h"
#include "app/timeline/BookmarkControl.h"
#include "app/timeline/PageDialog.h"
#include "app/ui/CreditsScreen.h"
#include "app/ui/FocusLayer.h"
#include "app/ui/FocusOrder.h"
#include "app/ui/FocusRing.h"
#include "app/ui/GrownUpsScreen.h"
#include "app/ui/ParentGate.h"
#include "app/ui/SafeArea.h"
#include "app/ui/StoreNotice.h"
#include "app/utils/RatingSetup.h"
#include "platform/NamedKey.h"
#include "platform/Services.h"
#include "runtime/Library.h"
#include "runtime/Stage.h"
#include "runtime/TextField.h"

namespace app {

namespace {

constexpr double kTrackingDelayMs = 250;
constexpr double kPlayDelayMs = 400;
constexpr double kReaderDelayMs = 700;
// Below the exit cross, over the title art rather than the start screen's buttons.
constexpr double kStatusClearY = 120;

bool overlap(const rt::Rect& a, const rt::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

}  // namespace

Lectern::Lectern(Session& session)
    : _session(session), _focusRing(std::make_unique<FocusRing>(*this)) {
    addFrameScript(1, [this] { frame1(); });
    addFrameScript(2, [this] { frame2(); });
    addFrameScript(12, [this] { frame12(); });
    _session._instance = this;
    platform::Device* d = device();
    _session.constants = Constants(d ? d->platformKind() : std::string());
    initCoreService();
    setUpRating(_session);
    StoreNotice::attach(_session);
    _session.speaking.onLight(
        [&progress = _session.progress](rt::Node& item) { progress.heard(item); });
    if (d) d->setShowAllScaleMode();
    keepAwake();
}

Lectern::~Lectern() {
    // The rating service outlives the app: a prompt it brings up later finds no gate to pass
    // and is declined, without reaching a session that may be gone.
    if (platform::Rating* rating = _session.services.rating)
        rating->setPromptGate(
            [](const std::function<void()>&, const std::function<void()>& declined) {
                if (declined) declined();
            });
    if (_session._instance == this) _session._instance = nullptr;
    _session.progress.saveAtEnd();
}

platform::Device* Lectern::device() const { return _session.services.device; }

void Lectern::keepAwake() const {
    if (platform::Device* d = device()) d->keepAwake();
}

void Lectern::initCoreService() {
    platform::Device* d = device();
    if (!d) return;
    try {
        if (!d->coreSupported()) {
            trace("core service: unsupported");
            return;
        }
        d->coreInit();
        trace("core service: initialised on " + d->platformKind());
    } catch (const std::exception& e) {
        // Start-up goes on without the core service.
        trace(std::string("core service: ") + e.what());
    }
}

void Lectern::delay(double ms, void (Lectern::*fn)()) {
    rt::Stage* s = stage();
    if (!s) return;
    s->setTimeout(ms, weak(), [this, fn] { (this->*fn)(); });
}

void Lectern::listen(const std::string& child, void (Lectern::*handler)(rt::Event&),
                     const char* key) {
    rt::Node* n = childByName(child);
    if (!n) return;
    n->addEventListener(rt::EventType::Click, key,
                        [this, handler](rt::Event& e) { (this->*handler)(e); });
}

void Lectern::trace(const std::string& line) {
    _status += line + "\n";
    if (auto* t = child<rt::TextField>("txtStatus")) t->setText(_status);
}

// --- frame 1: set-up ---

void Lectern::frame1() {
    _swipe = Swipe{};
    if (!_touchTool) {
        auto tool = std::make_shared<TouchTool>(this);
        tool->bindApp(_session.context);
        _touchTool = tool.get();
        tool->addEventListener(TouchToolEvent::TOUCH_DOWN, "Lectern.touchDown",
                               [this](const TouchToolEvent& e) { touchDown(e); });
        tool->addEventListener(TouchToolEvent::TOUCH_UP, "Lectern.touchUp",
                               [this](const TouchToolEvent& e) { touchUp(e); });
        // In the tree before it starts: starting attaches its listeners to the whole display.
        addChild(tool);
        tool->InitTouchMode();
    }
    keepAwake();
    // The exit cross stands on every screen and stays in the tree, so it is moved only once.
    if (rt::Node* close = childByName("btnClose"); close && close != _placedClose.lock().get()) {
        SafeArea::placeControl(*close, SafeArea::Edge::Top, _session.services.safeArea);
        _placedClose = close->weak();
    }
    if (rt::Stage* s = stage()) {
        s->addEventListener(
            rt::EventType::Deactivate, "Lectern.deactivate",
            [this](rt::Event&) { deactivateHandler(); }, weak());
        s->addEventListener(
            rt::EventType::NamedKey, "Lectern.namedKey", [this](rt::Event& e) { namedKey(e.key); },
            weak());
        s->addEventListener(
            rt::EventType::KeyDown, "Lectern.characterKey",
            [this](rt::Event& e) { characterKey(e.charCode); }, weak());
    }
    if (platform::Device* d = device(); d && d->platformKind() == "iOS")
        delay(kTrackingDelayMs, &Lectern::requestTracking);
}

void Lectern::requestTracking() {
    platform::Tracking* tracking = _session.services.tracking;
    if (!tracking) return;
    try {
        if (!tracking->supported()) return;
        // Every current status is treated alike: the platform decides whether to prompt.
        tracking->status();
        tracking->requestAuthorization([this, tracking](platform::TrackingStatus answer) {
            _session.log(std::string("tracking authorisation: ") +
                         platform::trackingStatusName(answer));
            trace(std::string("tracking: ") + platform::trackingStatusName(answer));
            if (answer != platform::TrackingStatus::Authorized) return;
            try {
                tracking->requestIdentifier([this](const std::string& id, bool limitTracking) {
                    _session.log("identifier: " + id +
                                 " limit tracking: " + (limitTracking ? "true" : "false"));
                });
            } catch (const platform::ServiceError& e) {
                _session.log(std::string("tracking identifier: ") + e.what());
            }
        });
    } catch (const platform::ServiceError& e) {
        _session.log(std::string("tracking authorisation: ") + e.what());
    }
}

// --- frame 2: the start screen ---

void Lectern::frame2() {
    stop();
    keepAwake();
    _session.taps.hold(*this);
    stopAllSound();
    _session.progress.readerLeft(stage() ? stage()->now() : 0);
    delay(kPlayDelayMs, &Lectern::wireStartButtons);
    if (auto* status = child<rt::TextField>("txtStatus")) {
        status->setText(_status);
        status->setVisible(false);
        // A panel to read, never to press: taps go through it to what lies beneath.
        status->setMouseEnabled(false);
    }
    listen("btnBlank", &Lectern::showTraceHandler, "showTraceHandler");
    showCarryOn();
}

void Lectern::showCarryOn() {
    _carryOnPage = 0;
    if (_session.bookmarks.openStore(_session.constants.SHARED_OBJ_NAME)) {
        const rt::Library* lib = library();
        const rt::SymbolDef* book = lib ? lib->symbol("mcCon") : nullptr;
        int page = _session.bookmarks.lastPage(book ? book->frames : 0);
        // The index is where Play starts anyway.
        if (page > 1) _carryOnPage = page;
    }
    rt::Node* button = childByName("btnCarryOn");
    if (!button) return;
    button->setVisible(_carryOnPage > 0);
    if (auto* label = button->child<rt::TextField>("txtCarryOn"); label && _carryOnPage) {
        std::string caption = button->prop("caption");
        auto at = caption.find("{}");
        if (at != std::string::npos) caption.replace(at, 2, std::to_string(_carryOnPage));
        label->setText(caption);
    }
    // The diagnostic panel is for a grown-up to read; it never hides the child's way back in.
    auto* status = child<rt::TextField>("txtStatus");
    if (status && _carryOnPage && overlap(status->stageBounds(), button->stageBounds()))
        status->setY(kStatusClearY);
}

void Lectern::wireStartButtons() {
    listen("btnPlay", &Lectern::playHandler, "playHandler");
    listen("btnCarryOn", &Lectern::carryOnHandler, "carryOnHandler");
}

void Lectern::playHandler(rt::Event&) { gotoAndStop("main"); }

void Lectern::carryOnHandler(rt::Event&) {
    int page = _carryOnPage;
    if (!page) return;
    gotoAndStop("main");
    auto* con = child<rt::Clip>("mcCon");
    if (!con || page > con->totalFrames()) return;
    con->gotoAndStop(page);
    refreshPage();
}

void Lectern::showTraceHandler(rt::Event&) {
    if (auto* status = child<rt::TextField>("txtStatus")) status->setVisible(!status->visible());
}

// --- frame 12: the reader ---

void Lectern::frame12() {
    stop();
    stopAllSound();
    // The index's chapters stand where Play stood: the second tap of a double tap is not one.
    _session.taps.hold(*this);
    SafeArea::placeReader(*this, _session.services.safeArea);
    // The controls show the page at once; only their handlers wait for the delay.
    showPageControls();
    delay(kReaderDelayMs, &Lectern::addListeners);
}

void Lectern::addListeners() {
    listen("btnPause", &Lectern::stopAllHandler, "stopAllHandler");
    listen("btnBack", &Lectern::backHandler, "backHandler");
    listen("btnPrev", &Lectern::prevHandler, "prevHandler");
    listen("btnNext", &Lectern::nextHandler, "nextHandler");
    // Not the index's "01" and hidden previous button: a swipe, or a second tap on Play that
    // landed on a chapter, may have turned the page before the controls were wired.
    showPageControls();
    listen("btnPage", &Lectern::openPagePopup, "openPagePopup");
    listen("mcLoop", &Lectern::loopHandler, "loopHandler");
    listen("btnHelp", &Lectern::gotoCreditsHandler, "gotoCreditsHandler");
}

void Lectern::prevHandler(rt::Event&) {
    if (auto* con = child<rt::Clip>("mcCon")) {
        con->gotoAndStop(con->currentFrame() - 1);
        refreshPage();
    }
}

void Lectern::nextHandler(rt::Event&) {
    if (auto* con = child<rt::Clip>("mcCon")) {
        con->gotoAndStop(con->currentFrame() + 1);
        refreshPage();
    }
}

void Lectern::backHandler(rt::Event&) {
    stopAllSound();
    auto* con = child<rt::Clip>("mcCon");
    if (con && con->currentFrame() > 1) {
        con->gotoAndStop(1);
        refreshPage();
    } else {
        gotoAndStop("play");
    }
}

void Lectern::stopAllHandler(rt::Event&) { stopAllSound(); }

void Lectern::gotoCreditsHandler(rt::Event&) {
    if (_session.creditWindow) {
        _session.log("window is not nulls");
        return;
    }
    auto overlay = CreditsScreen::create(_session);
    if (!overlay) return;
    _session.creditWindow = overlay;
    addChild(overlay);
    overlay->showHandler();
    stopAllSound();
}

void Lectern::openPagePopup(rt::Event&) {
    rt::Node* dialog = childByName("mcPageDialog");
    if (!dialog) return;
    dialog->setVisible(!dialog->visible());
    // The dialog's backdrop, which closes it, now lies under the finger that opened it.
    _session.taps.hold(*this);
    // The page number is typed at once: on a phone the keyboard comes up with the dialog.
    if (auto* field = dialog->child<rt::TextField>("txtPage"); field && dialog->visible())
        if (rt::Stage* s = stage()) s->setFocus(field);
}

void Lectern::deactivateHandler() {
    stopAllSound();
    // Every change is written when it is made; this only makes sure nothing waits in memory.
    if (platform::LocalStore* store = _session.bookmarks.store()) store->flush();
    _session.progress.backgrounded(stage() ? stage()->now() : 0);
}

void Lectern::namedKey(const std::string& name) {
    using platform::NamedKey;
    rt::Event none;
    _session.progress.input(stage() ? stage()->now() : 0);
    const std::optional<NamedKey> key = platform::namedKeyFrom(name);
    if (key == NamedKey::Tab || key == NamedKey::BackTab) {
        _focusRing->move(key == NamedKey::Tab ? 1 : -1);
        return;
    }
    if ((key == NamedKey::Enter || key == NamedKey::Space) && _focusRing->activate()) return;
    if (key == NamedKey::Back || key == NamedKey::Escape) {
        backKey(key == NamedKey::Back);
    } else if (key == NamedKey::Enter) {
        if (auto* dialog = child<PageDialog>("mcPageDialog"); dialog && dialog->visible())
            dialog->goHandler(none);
        else if (startControl("btnPlay", "playHandler"))
            playHandler(none);
    } else if (key == NamedKey::Left || key == NamedKey::PageDown) {
        // The book reads right to left: its next page lies to the left, as the arrows show.
        if (readerControl("btnNext", "nextHandler")) nextHandler(none);
    } else if (key == NamedKey::Right || key == NamedKey::PageUp) {
        if (readerControl("btnPrev", "prevHandler")) prevHandler(none);
    } else if (key == NamedKey::Home) {
        // Back leaves the index for the start screen; Home stays on it.
        auto* con = child<rt::Clip>("mcCon");
        if (con && con->currentFrame() > 1 && readerControl("btnBack", "backHandler"))
            backHandler(none);
    } else if (key == NamedKey::Space) {
        if (readerControl("btnPause", "stopAllHandler")) stopAllHandler(none);
    }
}

void Lectern::characterKey(int code) {
    rt::Event none;
    _session.progress.input(stage() ? stage()->now() : 0);
    if (code == 'l' || code == 'L') {
        if (readerControl("mcLoop", "loopHandler")) loopHandler(none);
    } else if (code == 'b' || code == 'B') {
        auto* con = child<rt::Clip>("mcCon");
        auto* marks = con ? con->child<BookmarkControl>("mcBookMe") : nullptr;
        rt::Node* ribbon = marks ? marks->childByName("mcBookMark") : nullptr;
        if (ribbon && ribbon->hasEventListener(rt::EventType::Click, "clickHandler") &&
            readerControl("mcCon", nullptr))
            marks->clickHandler(none);
    } else if (code >= '0' && code <= '9') {
        if (!readerControl("btnPage", "openPagePopup")) return;
        openPagePopup(none);
        rt::Node* dialog = childByName("mcPageDialog");
        if (auto* field = dialog ? dialog->child<rt::TextField>("txtPage") : nullptr) {
            // The key starts a new number rather than adding to one typed before.
            field->setText("");
            field->insertText(std::string(1, static_cast<char>(code)));
        }
    }
}

bool Lectern::startControl(const char* name, const char* key) {
    const rt::Node* control = childByName(name);
    const rt::Stage* s = stage();
    return control && s && control->hasEventListener(rt::EventType::Click, key) &&
           reachableControl(*s, *focusLayer(*this), *control);
}

bool Lectern::readerControl(const char* name, const char* key) const {
    // Nothing under an overlay, the parent gate or an open dialog or list can be reached.
    if (currentFrameLabel() != "main" || _session.creditWindow || ParentGate::current(_session))
        return false;
    if (const rt::Node* dialog = childByName("mcPageDialog"); dialog && dialog->visible())
        return false;
    if (const rt::Node* con = childByName("mcCon")) {
        const rt::Node* marks = con->childByName("mcBookMe");
        const rt::Node* list = marks ? marks->childByName("mcWinBookList") : nullptr;
        if (list && list->visible()) return false;
    }
    const rt::Node* control = childByName(name);
    if (!control || !control->visible()) return false;
    return !key || control->hasEventListener(rt::EventType::Click, key);
}

void Lectern::backKey(bool fromBackKey) {
    rt::Event none;
    // The gate stands over everything, the credits overlay it was asked from included: it goes
    // first, as its own Back does, and what lies beneath stays as it was.
    if (auto gate = ParentGate::current(_session)) {
        gate->cancel();
        return;
    }
    if (GrownUpsScreen::backKey(_session) || VoiceMode::backKey(_session)) return;
    if (auto* credits = dynamic_cast<CreditsScreen*>(_session.creditWindow.get())) {
        credits->closeHandler();
        return;
    }
    if (rt::Node* dialog = childByName("mcPageDialog"); dialog && dialog->visible()) {
        dialog->setVisible(false);
        _session.taps.hold(*this);
        return;
    }
    auto* con = child<rt::Clip>("mcCon");
    if (auto* marks = con ? con->child<BookmarkControl>("mcBookMe") : nullptr) {
        if (auto* list = marks->child<rt::Clip>("mcWinBookList"); list && list->visible()) {
            marks->closeHandler(none);
            return;
        }
    }
    if (con) {
        backHandler(none);
    } else if (platform::Device* d = device(); d && fromBackKey) {
        // The phone's back key leaves, as the platform expects; a desktop's Escape on the start
        // screen is too easily pressed twice to end the app.
        d->exitApp();
    }
}

void Lectern::loopHandler(rt::Event&) {
    if (auto* loop = child<rt::Clip>("mcLoop")) loop->play();
}

}  // namespace app
