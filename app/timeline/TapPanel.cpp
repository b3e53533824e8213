#include "app/timeline/TapPanel.h"

#include "app/SoundState.h"
#include "app/SpeakingItem.h"
#include "app/timeline/ContentClip.h"
#include "app/timeline/SoundReel.h"
#include "runtime/Button.h"

namespace app {

namespace {
const std::string kButtonPrefix = "btn";
constexpr int kScrollTolerance = 5;
}  // namespace

TapPanel::TapPanel(Layout layout) : _layout(std::move(layout)) {
    addFrameScript(1, [this] { setUp(); });
}

void TapPanel::setUp() {
    stop();
    if (context()) context()->stopAllSound();
    _holder = parent() ? parent()->weak() : std::weak_ptr<rt::Node>();
    rt::Node* buttons = childByName(_layout.container);
    if (buttons) listenTo(*buttons);
}

void TapPanel::listenTo(rt::Node& buttons) {
    for (const auto& child : buttons.children()) {
        if (child->kind() != rt::NodeKind::Button) continue;
        child->addEventListener(rt::EventType::Click, "playBtnHandler",
                                [this](rt::Event& e) { playHandler(e); });
    }
}

bool TapPanel::acceptTap() const {
    if (!_layout.overScrollingList) return true;
    auto* list = dynamic_cast<ContentClip*>(holder());
    return !list || list->scrolledDistance() <= kScrollTolerance;
}

void TapPanel::playHandler(rt::Event& e) {
    if (!e.currentTarget || !acceptTap()) return;
    AppContext* app = context();
    if (!app) return;
    app->stopAllSound();
    // The number is kept as text: "btn07" plays "_07", not "_7".
    std::string number = e.currentTarget->name();
    if (auto at = number.find(kButtonPrefix); at != std::string::npos)
        number.erase(at, kButtonPrefix.size());
    std::string label = "_" + number;
    rt::Node* owner = holder();
    if (auto* reel = owner ? owner->child<rt::Clip>("mcSound1") : nullptr) {
        if (!SoundReel::playSegment(*reel, label)) return;
        app->speaking().light(*e.currentTarget, *reel);
    }
    if (_layout.rewindsSecondReel && owner)
        if (auto* second = owner->child<rt::Clip>("mcSound2")) second->gotoAndStop(1);
    app->sound().segment = label;
}

}  // namespace app
