/*
 * Deals numbers without repeats to the children of mcRandomAlim and plays the segment matching a
 * tapped tile. Frame 1 refills the pool with 1 to _poolSize and draws one number per child. From
 * then on a tile's current frame is the record of its letter, and clickHandler() reads it back to
 * form the label.
 */
#include "app/timeline/m4.h"

#include <cmath>
#include <numeric>
#include <string>

#include "app/Lectern.h"
#include "app/Session.h"
#include "app/timeline/SoundReel.h"

namespace app {

namespace {
constexpr int kAlphabetPool = 30;
}  // namespace

m4::m4() : m4(kAlphabetPool) {}

m4::m4(int poolSize) : _poolSize(poolSize) {
    addFrameScript(1, [this] { setUp(); });
}

int m4::randomRange(Session& session, int lower, int upper) {
    double r = session.uniform();
    // generate_canonical may round up to 1 on some libraries; the range must stay closed.
    if (r >= 1) r = std::nextafter(1.0, 0.0);
    // For 0 to 29 the factor is 30: an r of 0.5 gives 15 and 0.99 gives 29.
    return static_cast<int>(std::floor(r * (upper - lower + 1))) + lower;
}

int m4::getUniqueIndex() {
    Session* session = Session::of(*this);
    if (allIndexDummy.empty() || !session) return 0;
    int at = randomRange(*session, 0, static_cast<int>(allIndexDummy.size()) - 1);
    int number = allIndexDummy[static_cast<size_t>(at)];
    // Erasing the drawn entry keeps the numbers distinct: from 1, 2, 3 position 1 yields 2 and
    // leaves 1, 3.
    allIndexDummy.erase(allIndexDummy.begin() + at);
    return number;
}

rt::Clip* m4::findReel() const {
    Lectern* root = Lectern::of(*this);
    return root ? root->child<rt::Clip>("mcAlifBaTaSnd") : nullptr;
}

void m4::setUp() {
    stop();
    if (Lectern* root = Lectern::of(*this)) root->stopAllSound();
    allIndexDummy.resize(static_cast<size_t>(_poolSize));
    std::iota(allIndexDummy.begin(), allIndexDummy.end(), 1);
    if (rt::Node* tiles = childByName("mcRandomAlim")) {
        int count = tiles->numChildren();
        for (int i = 0; i < count; ++i) {
            // Every child takes a draw, tile or not, so that what the tiles show does not
            // depend on where the editor put its other children.
            int number = getUniqueIndex();
            auto* tile = dynamic_cast<rt::Clip*>(tiles->childAt(i));
            if (!tile) continue;
            tile->gotoAndStop(number);
            tile->addEventListener(rt::EventType::Click, "clickHandler",
                                   [this](rt::Event& e) { clickHandler(e); });
        }
    }
    // A virtual call, made here and not in the constructor, where a derived class's override would
    // not be used yet.
    rt::Clip* reel = findReel();
    mcSound = reel ? reel->weak() : std::weak_ptr<rt::Node>();
}

void m4::clickHandler(rt::Event& e) {
    auto* tile = dynamic_cast<rt::Clip*>(e.currentTarget);
    Lectern* root = Lectern::of(*this);
    if (!tile || !root) return;
    root->stopAllSound();
    std::string label = "_" + std::to_string(tile->currentFrame());
    if (auto reel = std::dynamic_pointer_cast<rt::Clip>(mcSound.lock())) {
        if (!SoundReel::playSegment(*reel, label)) return;
        root->session().speaking.light(*tile, *reel);
    }
    root->session().FRAME_STR = label;
}

}  // namespace app
