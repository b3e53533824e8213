#pragma once
#include <string>
#include <vector>

#include "AppHarness.h"
#include "app/ui/CreditsScreen.h"
#include "platform/common/Recorder.h"

namespace app::testing::credits {

constexpr double kFrameMs = 1000.0 / 60;

inline std::string fixture() { return AppHarness::fixture("credits/overlay"); }

// The actions behind the parent gate, as they run once a grown-up has passed it.
inline void pastTheGate(platform::HeadlessConfig& c) { c.parentGate = false; }

// The reader screen of the fixture on `page`, its controls wired.
inline void openWiredReader(AppHarness& app, int page = 1) {
    app.advance(kFrameMs * 2);
    app.lectern()->gotoAndStop("main");
    app.advance(720);
    if (page != 1) {
        app.clip("mcCon")->gotoAndStop(page);
        app.lectern()->refreshPage();
    }
}

inline CreditsScreen* overlay(const AppHarness& app) {
    return dynamic_cast<CreditsScreen*>(app.session().creditWindow.get());
}

// A tap at the centre of a node, wherever it is in the tree.
inline void tapNode(AppHarness& app, const rt::Node* node) {
    rt::Rect b = node->stageBounds();
    app.tapAt(b.x + b.w / 2, b.y + b.h / 2);
}
inline void tapChild(AppHarness& app, const std::string& name) {
    rt::Node* n = overlay(app) ? overlay(app)->childByName(name) : nullptr;
    if (!n) throw std::runtime_error("no overlay child '" + name + "'");
    tapNode(app, n);
}

inline std::vector<platform::ExternalEvent> opened(AppHarness& app) {
    return app.host().recorder().takeExternal();
}

inline int overlaysOnStage(AppHarness& app) {
    int n = 0;
    for (auto& c : app.lectern()->children())
        if (dynamic_cast<CreditsScreen*>(c.get())) ++n;
    return n;
}

}  // namespace app::testing::credits
