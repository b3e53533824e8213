#include "app/timeline/PageViews.h"

#include "app/timeline/TapPanel.h"
#include "runtime/Events.h"

namespace app {

namespace {
const std::string kControl = "btnView";
// More views than this would hide too much of a page behind one control.
constexpr int kMostViews = 3;
}  // namespace

PageViews::PageViews() {
    for (int frame = 1; frame <= kMostViews; ++frame)
        addFrameScript(frame, [this] { enterView(); });
}

void PageViews::enterView() {
    stop();
    if (rt::Node* control = childByName(kControl))
        control->addEventListener(rt::EventType::Click, "viewBtnHandler",
                                  [this](rt::Event&) { showNext(); });
    // The first view's buttons are the panel's own at its set-up; later ones are new.
    if (auto* panel = dynamic_cast<TapPanel*>(parent())) panel->listenTo(*this);
}

void PageViews::showNext() {
    // The card that was heard may be gone with its view.
    if (context()) context()->stopAllSound();
    gotoAndStop(currentFrame() % totalFrames() + 1);
}

}  // namespace app
