/*
 * Drives an attached stage on a virtual clock and owns the services that the app sees. In the
 * foreground, input and time steps go to the stage, and the callbacks queued during them are run
 * before the call returns. In the background, input is dropped and passing time is only added to a
 * separate count, so the stage's own clock stands still. A stage has to be attached before input
 * or time has an effect. The services are handed out as raw pointers, so the host must outlive
 * whoever uses them.
 */
#include "platform/headless/HeadlessHost.h"

#include <algorithm>
#include <stdexcept>

#include "runtime/Stage.h"
#include "runtime/render/Caches.h"

namespace platform {

HeadlessHost::HeadlessHost(HeadlessConfig config, std::map<std::string, double> durations,
                           std::map<std::string, rt::SoundFile> files)
    : _config(std::move(config)), _recorder([this] { return now(); }) {
    auto poster = [this](std::function<void()> fn) { post(std::move(fn)); };
    _log = std::make_unique<HeadlessLog>(_recorder);
    _audio = std::make_unique<HeadlessAudio>(std::move(durations), _recorder, std::move(files),
                                             _config.bundle);
    // The store is given the log, so the log is made first.
    _store = std::make_unique<SqliteStoreService>(_config.dataDir, _log.get());
    _store->setFailWrites(_config.storeFailWrites);
    _device = std::make_unique<HeadlessDevice>(_config.platformKind, _config.coreSupported);
    _tracking = std::make_unique<HeadlessTracking>(_config.trackingSupported,
                                                   _config.trackingAnswer, poster);
    _rating = std::make_unique<HeadlessRating>(_config, _recorder, poster);
    _share = std::make_unique<HeadlessShare>(_config.shareSupported, _recorder);
    _browser = std::make_unique<HeadlessBrowser>(_recorder);
    _files = std::make_unique<BundleFiles>(_config.bundle, poster);
    _random = std::make_unique<HeadlessRandom>(_config.seed);
}

HeadlessHost::~HeadlessHost() = default;

Services HeadlessHost::services() {
    Services s;
    s.log = _log.get();
    s.audio = _audio.get();
    s.store = _store.get();
    s.device = _device.get();
    s.tracking = _tracking.get();
    s.rating = _rating.get();
    s.share = _share.get();
    s.browser = _browser.get();
    s.files = _files.get();
    s.random = _random.get();
    s.parentGate = _config.parentGate;
    s.safeArea = _config.safeArea;
    s.post = [this](std::function<void()> fn) { post(std::move(fn)); };
    return s;
}

void HeadlessHost::attach(rt::Stage& stage) {
    // Frame numbers restart at 0 and frameTime() counts from the clock's zero, so a clock already
    // running would put frames at the wrong times.
    if (stage.now() != 0) throw std::logic_error("HeadlessHost::attach: the stage's clock has run");
    _stage = &stage;
    _frames = 0;
}

// Background time is added back, so this clock keeps moving while the stage's stands still.
// Without a stage it reads 0.
double HeadlessHost::now() const { return _stage ? _stage->now() + _pausedMs : 0; }

// Computed from the frame number each time, so frame times never drift and `frames` lands on
// them exactly.
double HeadlessHost::frameTime(uint64_t k) const {
    return static_cast<double>(k) * 1000.0 / _stage->fps();
}

// In the background the app is held still, as a phone holds it: the clock moves on, but no
// timer fires and no frame is shown until it is back.
void HeadlessHost::advance(double ms) {
    if (!_stage) return;
    if (_background) {
        _pausedMs += std::max(0.0, ms);
        return;
    }
    advanceTo(_stage->now() + std::max(0.0, ms));
}

void HeadlessHost::frames(int n) {
    // A negative n must stop here, as the cast below would turn -1 into a huge frame count.
    if (!_stage || n <= 0) return;
    if (_background) {
        // _frames is left alone, since no frame is shown: 3 frames at 50 fps add 60 ms.
        _pausedMs += n * 1000.0 / _stage->fps();
        return;
    }
    advanceTo(frameTime(_frames + static_cast<uint64_t>(n)));
}

void HeadlessHost::background() {
    if (!_stage || _background) return;
    _background = true;
    _stage->setActive(false);
    runPosted();
}

void HeadlessHost::foreground() {
    if (!_stage || !_background) return;
    _background = false;
    _stage->setActive(true);
    runPosted();
}

bool HeadlessHost::textInput() const { return _stage && !_background && _stage->textInputWanted(); }

void HeadlessHost::lowMemory() {
    // Unlike input, this also works in the background.
    if (!_stage) return;
    _audio->releaseMemory();
    if (rt::Node* root = _stage->root()) rt::render::dropCaches(*root);
}

void HeadlessHost::namedKey(const std::string& name) {
    if (!_stage || _background) return;
    _stage->namedKey(name);
    runPosted();
}

void HeadlessHost::wheel(double x, double y, double notches) {
    if (!_stage || _background) return;
    _stage->wheel(x, y, notches);
    runPosted();
}

// At 25 fps from time 0, a target of 100 shows frames at 40 and 80 ms; the next, at 120, is past
// the target, so timers due up to 100 fire and the clock is then set to 100.
void HeadlessHost::advanceTo(double target) {
    runPosted();
    for (;;) {
        double nextFrame = frameTime(_frames + 1);
        double limit = std::min(nextFrame, target);
        // Timers one due time at a time, so that what they post runs before a later one.
        while (auto due = _stage->nextTimerDue()) {
            if (*due > limit) break;
            // A timer already overdue fires at the current time, as the clock must not go back.
            _stage->advanceTime(std::max(*due, _stage->now()));
            runPosted();
        }
        if (nextFrame > target) break;
        _stage->advanceTime(nextFrame);
        ++_frames;
        _stage->displayFrame();
        runPosted();
    }
    if (_stage->now() < target) _stage->advanceTime(target);
}

void HeadlessHost::runPosted() {
    while (!_posted.empty()) {
        // Taken off the queue before it runs, because a callback may cause a nested runPosted(),
        // which would otherwise meet the same entry again.
        auto fn = std::move(_posted.front());
        _posted.pop_front();
        if (fn) fn();
    }
}

void HeadlessHost::pointerDown(double x, double y) {
    if (!_stage || _background) return;
    _stage->pointerDown(x, y);
    runPosted();
}

void HeadlessHost::pointerMove(double x, double y) {
    if (!_stage || _background) return;
    _stage->pointerMove(x, y);
    runPosted();
}

void HeadlessHost::pointerUp(double x, double y) {
    if (!_stage || _background) return;
    _stage->pointerUp(x, y);
    runPosted();
}

void HeadlessHost::key(int charCode) {
    if (!_stage || _background) return;
    _stage->keyDown(charCode);
    runPosted();
}

void HeadlessHost::type(const std::string& utf8) {
    if (!_stage || _background) return;
    _stage->typeText(utf8);
    runPosted();
}

}  // namespace platform
