/*
 * Deals letters to tiles on the first frame and turns a tap into a segment of a sound reel. Set-up
 * refills the pool, gives each child of the tile holder a draw, and keeps a weak reference to the
 * reel. A tap later reads the letter back from the tile's current frame, so no separate table of
 * the deal is kept.
 */
#include "app/timeline/LetterDrill.h"

#include <cmath>
#include <numeric>
#include <string>

#include "app/SoundState.h"
#include "app/SpeakingItem.h"
#include "app/timeline/SoundReel.h"

namespace app {

LetterDrill::LetterDrill(Layout layout) : _layout(layout) {
    addFrameScript(1, [this] { setUp(); });
}

int LetterDrill::randomRange(AppContext& app, int lower, int upper) {
    double r = app.uniform();
    // generate_canonical may round up to 1 on some libraries; the range must stay closed.
    if (r >= 1) r = std::nextafter(1.0, 0.0);
    // With 0 and 29, a draw of 0.5 gives floor(0.5 * 30) + 0 = 15, and one just under 1 gives 29.
    return static_cast<int>(std::floor(r * (upper - lower + 1))) + lower;
}

int LetterDrill::drawFromPool() {
    if (_pool.empty() || !context()) return 0;
    int at = randomRange(*context(), 0, static_cast<int>(_pool.size()) - 1);
    int number = _pool[static_cast<size_t>(at)];
    // Erasing keeps the letters distinct: from 1, 2, 3, index 1 takes 2 and leaves 1, 3.
    _pool.erase(_pool.begin() + at);
    return number;
}

rt::Clip* LetterDrill::findReel() const {
    if (_layout.reel == Reel::Page)
        return parent() ? parent()->child<rt::Clip>("mcSound1") : nullptr;
    rt::Clip* root = context() ? context()->mainTimeline() : nullptr;
    return root ? root->child<rt::Clip>("mcAlifBaTaSnd") : nullptr;
}

void LetterDrill::setUp() {
    stop();
    if (context()) context()->stopAllSound();
    _pool.resize(static_cast<size_t>(_layout.letters));
    std::iota(_pool.begin(), _pool.end(), 1);
    if (rt::Node* tiles = childByName("mcRandomAlim")) {
        int count = tiles->numChildren();
        for (int i = 0; i < count; ++i) {
            // Every child takes a draw, tile or not, so that what the tiles show does not
            // depend on where the editor put its other children.
            int number = drawFromPool();
            auto* tile = dynamic_cast<rt::Clip*>(tiles->childAt(i));
            if (!tile) continue;
            tile->gotoAndStop(number);
            tile->addEventListener(rt::EventType::Click, "clickHandler",
                                   [this](rt::Event& e) { clickHandler(e); });
        }
    }
    rt::Clip* reel = findReel();
    _reel = reel ? reel->weak() : std::weak_ptr<rt::Node>();
}

void LetterDrill::clickHandler(rt::Event& e) {
    auto* tile = dynamic_cast<rt::Clip*>(e.currentTarget);
    AppContext* app = context();
    if (!tile || !app) return;
    app->stopAllSound();
    std::string label = "_" + std::to_string(tile->currentFrame());
    if (auto reel = std::dynamic_pointer_cast<rt::Clip>(_reel.lock())) {
        // A segment that does not play leaves the light and the stored label as stopAllSound left
        // them; with no reel at all the label is still stored.
        if (!SoundReel::playSegment(*reel, label)) return;
        app->speaking().light(*tile, *reel);
    }
    app->sound().segment = label;
}

}  // namespace app
