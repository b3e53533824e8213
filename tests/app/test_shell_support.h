#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "AppHarness.h"
#include "runtime/TextField.h"

namespace app::testing {

// Timings of the main timeline's one-shot delays, measured from the frame that starts them.
constexpr double kFrameMs = 1000.0 / 60;

inline std::string shellFixture() { return AppHarness::fixture("shell/reader"); }

// The start screen shows on the first displayed frame; Play is wired 400 ms later.
inline void openReader(AppHarness& app) {
    app.advance(kFrameMs + 420);
    app.click("btnPlay");
}

// The reader with its controls wired (700 ms after it showed).
inline void openWiredReader(AppHarness& app) {
    openReader(app);
    app.advance(720);
}

inline int page(AppHarness& app) { return app.clip("mcCon")->currentFrame(); }
inline std::string text(AppHarness& app, const std::string& path) {
    auto* t = app.at<rt::TextField>(path);
    return t ? t->text() : "<none>";
}
inline bool visible(AppHarness& app, const std::string& path) {
    rt::Node* n = app.node(path);
    return n && n->visible();
}
inline int stopAlls(const std::vector<platform::SoundEvent>& events) {
    return static_cast<int>(std::count_if(events.begin(), events.end(), [](auto& e) {
        return e.kind == platform::SoundEvent::Kind::StopAll;
    }));
}
inline void goToPage(AppHarness& app, int frame) {
    app.clip("mcCon")->gotoAndStop(frame);
    app.lectern()->refreshPage();
}

}  // namespace app::testing
