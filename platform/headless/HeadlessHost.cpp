/*
 * Builds the headless services around one virtual clock and moves that clock by driving the
 * attached stage. advance and frames turn their request into a target time for advanceTo, which
 * goes through timers and frames in time order and runs the posted callbacks after each. In the
 * background both only add to _pausedMs, so now() moves on while the stage's clock stands still.
 * Until a stage is attached, now() is 0 and both return at once.
 */
#include "platform/headless/HeadlessHost.h"

#include <algorithm>
#include <stdexcept>

#include "runtime/Stage.h"

namespace platform {

HeadlessHost::HeadlessHost(HeadlessConfig config, std::map<std::string, double> durations,
                           std::map<std::string, rt::SoundFile> files)
    : _config(std::move(config)), _recorder([this] { return now(); }) {
    auto poster = [this](std::function<void()> fn) { post(std::move(fn)); };
    // The log comes first because the store and the voice shelf below are handed its pointer.
    _log = std::make_unique<HeadlessLog>(_recorder);
    _audio = std::make_unique<HeadlessAudio>(std::move(durations), _recorder, std::move(files),
                                             _config.bundle);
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
    _capture = std::make_unique<HeadlessCapture>(_config.captureFile, [this] { return now(); });
    // Without a data folder _voices stays null, and that null is what provide gets. The shelf
    // reads _audio here, so _audio must exist by now.
    if (!_config.dataDir.empty())
        _voices = std::make_unique<VoiceShelf>(
            _config.dataDir, _audio->files(), _config.bundle.get(), _log.get(),
            [this](const std::string& id, std::shared_ptr<const std::string> opus) {
                _audio->useOwnVoice(id, std::move(opus));
            });
    provide({.log = _log.get(),
             .audio = _audio.get(),
             .store = _store.get(),
             .device = _device.get(),
             .tracking = _tracking.get(),
             .rating = _rating.get(),
             .share = _share.get(),
             .browser = _browser.get(),
             .files = _files.get(),
             .random = _random.get(),
             .capture = _capture.get(),
             .voices = _voices.get(),
             .parentGate = _config.parentGate,
             .safeArea = _config.safeArea});
}

HeadlessHost::~HeadlessHost() = default;

void HeadlessHost::attach(rt::Stage& stage) {
    // Frame times are counted from 0 and _frames restarts at 0, so a clock that had already run
    // would put the next frames in the past.
    if (stage.now() != 0) throw std::logic_error("HeadlessHost::attach: the stage's clock has run");
    _stage = &stage;
    _frames = 0;
}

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
    if (!_stage || n <= 0) return;
    if (_background) {
        // The time of n frames passes, but _frames stays, as none is shown.
        _pausedMs += n * 1000.0 / _stage->fps();
        return;
    }
    // The target is a frame's time, not a span from now: at 25 fps, with the clock at 50 ms and
    // one frame counted, frames(1) stops at 80 ms, 30 ms on.
    advanceTo(frameTime(_frames + static_cast<uint64_t>(n)));
}

void HeadlessHost::advanceTo(double target) {
    // Callbacks still queued from earlier calls run before the clock moves.
    runPosted();
    for (;;) {
        double nextFrame = frameTime(_frames + 1);
        double limit = std::min(nextFrame, target);
        // Timers one due time at a time, so that what they post runs before a later one.
        while (auto due = _stage->nextTimerDue()) {
            if (*due > limit) break;
            // A timer already overdue fires at the present time; the clock must not go back.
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

}  // namespace platform
