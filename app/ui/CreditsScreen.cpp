#include "app/ui/CreditsScreen.h"

#include "app/Session.h"
#include "app/ui/GrownUpsScreen.h"
#include "app/ui/ParentGate.h"
#include "app/utils/RatingSetup.h"
#include "app/utils/ShareCoding.h"
#include "runtime/Library.h"
#include "runtime/Stage.h"
#include "runtime/render/Renderer.h"

namespace app {

namespace {

constexpr const char* kKey = "CreditsScreen";

void openBlank(const Session& session, const std::string& url) {
    if (platform::Browser* browser = session.services.browser) browser->open(url, "_blank");
}

// A click listener on the named child, when the layout has it.
void onClick(rt::Clip& parent, const char* name, std::function<void()> action) {
    rt::Node* child = parent.childByName(name);
    if (!child) return;
    child->addEventListener(rt::EventType::Click, kKey,
                            [action = std::move(action)](rt::Event&) { action(); });
}

// The same for an action that leaves the app: it waits behind the parent gate.
void onGatedClick(Session& session, rt::Clip& parent, const char* name,
                  std::function<void()> action) {
    onClick(parent, name, [&session, name, action = std::move(action)] {
        ParentGate::ask(session, name, action);
    });
}

}  // namespace

std::shared_ptr<CreditsScreen> CreditsScreen::create(Session& session) {
    rt::Clip* root = session.mainTimeline();
    if (!root || !root->library()) return nullptr;
    auto overlay =
        std::dynamic_pointer_cast<CreditsScreen>(root->library()->instantiateClip(kSymbol));
    if (!overlay) return nullptr;
    overlay->_session = &session;
    overlay->enterFirstFrame();
    return overlay;
}

CreditsScreen::CreditsScreen() {
    // The children exist once frame 1 has been entered; that is this overlay's construction.
    addFrameScript(1, [this] { wireAtConstruction(); });
}

CreditsScreen::~CreditsScreen() = default;

void CreditsScreen::wireAtConstruction() {
    // An overlay made without a session (not through create) leads nowhere.
    if (!_session) return;
    Session& session = *_session;
    onGatedClick(session, *this, "btnMail",
                 [&session] { openBlank(session, "mailto:" + session.constants.strEmail); });
    std::weak_ptr<rt::Node> weak = weak_from_this();
    for (const char* target : {"mcHead", "pic1", "pic2", "mcBg", "btnCloseCredits"}) {
        onClick(*this, target, [weak] {
            if (auto self = std::static_pointer_cast<CreditsScreen>(weak.lock()))
                self->closeHandler();
        });
    }
}

void CreditsScreen::onAddedToStage() {
    if (_firstFrameDone) return;
    // The first frame is the first one displayed after the overlay was placed: by then the
    // opener has started the fade-in, so the snapshot shows what lies beneath.
    std::string key = std::string(kKey) + ":firstFrame:" + std::to_string(serial());
    std::weak_ptr<rt::Node> weak = weak_from_this();
    stage()->addEnterFrame(key, weak, [weak, key] {
        auto self = std::static_pointer_cast<CreditsScreen>(weak.lock());
        if (!self || !self->stage()) return;
        self->stage()->removeEnterFrame(key);
        self->firstFrame();
    });
}

void CreditsScreen::firstFrame() {
    if (_firstFrameDone) return;
    _firstFrameDone = true;
    rootClip = _session ? _session->mainTimeline() : nullptr;
    rt::Stage* st = stage();
    if (rootClip && rootClip->stage()) st = rootClip->stage();
    _snapshot = std::make_shared<const rt::Image>(rt::render::renderStage(*st, 1.0, {1, 1, 1, 1}));
    std::weak_ptr<rt::Node> weak = weak_from_this();
    st->setTimeout(kWiringDelayMs, weak, [weak] {
        if (auto self = std::static_pointer_cast<CreditsScreen>(weak.lock())) self->addListeners();
    });
}

void CreditsScreen::addListeners() {
    _listenersAdded = true;
    if (!_session) return;
    Session& session = *_session;
    std::weak_ptr<rt::Node> weak = weak_from_this();
    onGatedClick(session, *this, "btnShareToFriends", [&session, weak] {
        if (auto self = std::static_pointer_cast<CreditsScreen>(weak.lock()))
            ShareCoding::shareGenericMessageWithImage(session, self->_snapshot);
    });
    onGatedClick(session, *this, "btnRateUs", [&session] { showRateUs(session); });
    onGatedClick(session, *this, "btnSendFeedback", [&session] {
        ShareCoding::showEmailComposer(session, session.constants.strAppName, std::string());
    });
    onGatedClick(session, *this, "btnOurWork",
                 [&session] { openBlank(session, session.constants.FB_APPS_URL); });
    GrownUpsScreen::addEntry(session, *this);
}

void CreditsScreen::showHandler() {
    setAlpha(0);
    rt::Stage* st = stage();
    if (!st) return setAlpha(1);
    // Nearly invisible for most of its fade, the overlay lets its controls take a tap only once
    // it is seen: a second tap on help, or a tap aimed at the reader, lands on the overlay as a
    // whole, which does nothing with it.
    setMouseChildren(false);
    std::weak_ptr<rt::Node> weak = weak_from_this();
    st->tween(self(), rt::TweenProp::Alpha, 1, kFadeMs, rt::Ease::ElasticIn, [weak] {
        auto self = std::static_pointer_cast<CreditsScreen>(weak.lock());
        if (!self) return;
        self->setMouseChildren(true);
        // Whoever opened the credits may be asked to rate, never the child at the start screen.
        if (self->_session) offerDuePrompt(*self->_session);
    });
}

void CreditsScreen::pinTaps() {
    rt::Clip* root = _session ? _session->mainTimeline() : nullptr;
    if (_tapsPinned || !root) return;
    _tapsPinned = true;
    _session->taps.pin(*root);
}

void CreditsScreen::releaseTaps(double holdMs) {
    rt::Clip* root = _session ? _session->mainTimeline() : nullptr;
    if (!_tapsPinned || !root) return;
    _tapsPinned = false;
    _session->taps.release(*root, holdMs);
}

void CreditsScreen::closeHandler() {
    // A tap or key while the overlay leaves neither restarts the fade nor reaches the screen
    // beneath: the overlay closes once.
    if (_closed || _closing) return;
    rt::Stage* st = stage();
    if (!st) return finishClose();
    _closing = true;
    pinTaps();
    std::weak_ptr<rt::Node> weak = weak_from_this();
    // Replaces a running fade (in or out), so only the last one reaches its end step.
    st->tween(self(), rt::TweenProp::Alpha, 0, kFadeMs, rt::Ease::ElasticIn, [weak] {
        if (auto self = std::static_pointer_cast<CreditsScreen>(weak.lock())) self->finishClose();
    });
}

void CreditsScreen::finishClose() {
    if (_closed) return;
    _closed = true;
    // What the overlay uncovers (the exit cross among it) is not tapped by a finger still
    // tapping on the overlay.
    releaseTaps(TapGuard::kGuardMs);
    auto keep = self();
    if (parent()) removeFromParent();
    // Only this overlay's own record: a newer one must never be forgotten by an older one.
    if (_session && _session->creditWindow.get() == this) _session->creditWindow.reset();
}

}  // namespace app
