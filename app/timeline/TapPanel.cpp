/*
 * Turns a tap on a card into a playing segment of the holder's reel. Entering frame 1 silences the
 * app, notes the panel's parent and wires the buttons of the container the layout names. A click
 * then passes the scroll check, stops what is playing, starts the segment named after its button
 * and lights the card. The label ends up in the shared sound state, from which SoundReel repeats
 * it.
 */
#include "app/timeline/TapPanel.h"

#include "app/SoundState.h"
#include "app/SpeakingItem.h"
#include "app/timeline/ContentClip.h"
#include "app/timeline/SoundReel.h"
#include "runtime/Button.h"
#include "runtime/Shape.h"

namespace app {

namespace {
const std::string kButtonPrefix = "btn";
// A distance of exactly 5 still counts as a tap; anything more is a scroll.
constexpr int kScrollTolerance = 5;

// An item takes taps on its card alone: the box its face's shapes draw. The Arabic's text box
// reaches beyond the card for a tall letter, into the card below, and must not take that card's
// taps.
void tapOnCard(rt::Button& button) {
    rt::Clip* face = button.look(rt::Button::State::Up);
    if (!face) return;
    rt::Rect card;
    for (const auto& child : face->children())
        if (child->kind() == rt::NodeKind::Shape) card = card.united(child->boundsInParent());
    if (card.empty()) return;
    // The union so far is in the face's own coordinates; its transform carries the box into the
    // button's.
    card = face->localTransform().apply(card);
    rt::ShapeItem box;
    box.x = card.x;
    box.y = card.y;
    box.w = card.w;
    box.h = card.h;
    auto shape = std::make_shared<rt::Shape>();
    shape->setItems({box});
    auto area = std::make_shared<rt::Clip>();
    area->addChild(shape);
    button.setHitArea(area);
}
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
        tapOnCard(static_cast<rt::Button&>(*child));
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
    // Silence comes first because it darkens the speaking item: the tapped card has to be lit
    // after it.
    app->stopAllSound();
    // The number is kept as text: "btn07" plays "_07", not "_7".
    std::string number = e.currentTarget->name();
    if (auto at = number.find(kButtonPrefix); at != std::string::npos)
        number.erase(at, kButtonPrefix.size());
    std::string label = "_" + number;
    rt::Node* owner = holder();
    if (auto* reel = owner ? owner->child<rt::Clip>("mcSound1") : nullptr) {
        // A label the reel lacks ends the tap with the sound already stopped and the earlier
        // segment still the one to repeat. Without any reel the label is stored all the same.
        if (!SoundReel::playSegment(*reel, label)) return;
        app->speaking().light(*e.currentTarget, *reel);
    }
    if (_layout.rewindsSecondReel && owner)
        if (auto* second = owner->child<rt::Clip>("mcSound2")) second->gotoAndStop(1);
    app->sound().segment = label;
}

}  // namespace app
