#include "app/timeline/MoreAppsStrip.h"

#include <string>

#include "platform/Services.h"
#include "runtime/KineticScroller.h"
#include "runtime/Stage.h"

namespace app {

namespace {
constexpr const char* kKey = "McAppWithMask";
}

MoreAppsStrip::MoreAppsStrip() {
    addFrameScript(1, [this] { firstFrame(); });
}

MoreAppsStrip::~MoreAppsStrip() = default;

void MoreAppsStrip::firstFrame() {
    AppContext* app = context();
    platform::Device* device = app ? app->services().device : nullptr;
    if (!device || device->platformKind() != "iOS") setVisible(false);
    _dragging = false;
    // The display tree has no masks: the window spans the whole display width, so the display's
    // own edge clips the strip, and the mask shape, left showing, would only cover the items
    // and take their presses.
    if (rt::Node* mask = childByName("mcMask")) mask->setVisible(false);
    // A clip made by code enters its first frame before it is placed (the credits overlay):
    // the scroller and the release listener need the display, so they wait for it.
    if (stage()) wireScroller();
}

void MoreAppsStrip::onAddedToStage() {
    if (currentFrame() >= 1 && !_scroller) wireScroller();
}

void MoreAppsStrip::wireScroller() {
    rt::Node* content = childByName("mcApps");
    rt::Stage* st = stage();
    if (!content || !st || _scroller) return;

    _scroller = rt::KineticScroller::create(*st);
    std::weak_ptr<rt::Node> weak = weak_from_this();
    auto withSelf = [weak](auto fn) {
        return [weak, fn](rt::Event& e) {
            if (auto self = std::static_pointer_cast<MoreAppsStrip>(weak.lock())) fn(*self, e);
        };
    };
    content->addEventListener(rt::EventType::PointerDown, kKey,
                              withSelf([](MoreAppsStrip& self, rt::Event& e) {
                                  if (!self._scroller->dragging())
                                      self._scroller->startDrag(e.stageX, e.stageY);
                                  self._dragging = true;
                              }));
    content->addEventListener(rt::EventType::PointerMove, kKey,
                              withSelf([](MoreAppsStrip& self, rt::Event& e) {
                                  if (self._dragging) self._scroller->drag(e.stageX, e.stageY);
                              }));
    // A release anywhere ends the drag, also one that left the strip.
    st->addEventListener(rt::EventType::PointerUp,
                         std::string(kKey) + ":" + std::to_string(serial()),
                         withSelf([](MoreAppsStrip& self, rt::Event&) {
                             if (!self._dragging) return;
                             self._scroller->fling();
                             self._dragging = false;
                         }),
                         weak);

    rt::KineticScroller::Config config;
    config.axis = rt::KineticScroller::Axis::Horizontal;
    config.viewportWidth = MASK_WIDTH;
    config.viewportHeight = MASK_HEIGHT;
    config.ease = rt::Ease::ExpoOut;
    config.durationMs = 500;
    config.holdDistance = 10;
    config.stickToEdges = false;
    _scroller->setContent(content->self(), config);
    _scroller->setPositionPercent(kStartPercent, false);
}

}  // namespace app
