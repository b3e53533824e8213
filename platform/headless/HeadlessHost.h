#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/Services.h"
#include "platform/common/BundleFiles.h"
#include "platform/common/HostCore.h"
#include "platform/common/Recorder.h"
#include "platform/common/SqliteStoreService.h"
#include "platform/common/VoiceShelf.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/HeadlessBrowser.h"
#include "platform/headless/HeadlessCapture.h"
#include "platform/headless/HeadlessConfig.h"
#include "platform/headless/HeadlessDevice.h"
#include "platform/headless/HeadlessLog.h"
#include "platform/headless/HeadlessRandom.h"
#include "platform/headless/HeadlessRating.h"
#include "platform/headless/HeadlessShare.h"
#include "platform/headless/HeadlessTracking.h"

namespace rt {
class Stage;
}

namespace platform {

// The deterministic host: a virtual clock that drives a stage, and services that record what the
// app asks of them. Time moves only when told to. Displayed frame k happens at k * 1000 / fps ms
// (frame 0 is the first frame, shown when the app is made at t = 0); a timer due at the same time
// as a frame fires before it. Callbacks posted by services run after the timers of one due time,
// the frame or the input event that caused them, before anything later.
class HeadlessHost : public HostCore {
  public:
    // `durations`: every recording's length in ms, by id (HeadlessAudio::durationsOf); with
    // `files`, the recordings are decoded as they are played and named (see HeadlessAudio).
    HeadlessHost(HeadlessConfig config, std::map<std::string, double> durations,
                 std::map<std::string, rt::SoundFile> files = {});
    ~HeadlessHost() override;
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // The stage this host drives; its clock must stand at 0.
    void attach(rt::Stage& stage);
    rt::Stage* stage() const { return _stage; }

    double now() const;
    uint64_t framesShown() const { return _frames; }
    // Lets `ms` pass on the virtual clock.
    void advance(double ms);
    // Lets exactly `n` displayed frames pass (and the timers due before or with them).
    void frames(int n);

    // The on-screen keyboard would be up: a shown input field has the focus.
    bool textInput() const { return takesText(); }

    Recorder& recorder() { return _recorder; }
    HeadlessAudio& audio() { return *_audio; }
    HeadlessDevice& device() { return *_device; }
    HeadlessRating& rating() { return *_rating; }
    HeadlessTracking& tracking() { return *_tracking; }
    SqliteStoreService& store() { return *_store; }
    HeadlessCapture& capture() { return *_capture; }
    // Null without a data folder.
    VoiceShelf* voices() { return _voices.get(); }
    const HeadlessConfig& config() const { return _config; }

  private:
    void advanceTo(double target);
    double frameTime(uint64_t k) const;

    HeadlessConfig _config;
    uint64_t _frames = 0;
    double _pausedMs = 0;  // time spent in the background, which the stage's clock skips
    Recorder _recorder;
    std::unique_ptr<HeadlessLog> _log;
    std::unique_ptr<HeadlessAudio> _audio;
    std::unique_ptr<SqliteStoreService> _store;
    std::unique_ptr<HeadlessDevice> _device;
    std::unique_ptr<HeadlessTracking> _tracking;
    std::unique_ptr<HeadlessRating> _rating;
    std::unique_ptr<HeadlessShare> _share;
    std::unique_ptr<HeadlessBrowser> _browser;
    std::unique_ptr<BundleFiles> _files;
    std::unique_ptr<HeadlessRandom> _random;
    std::unique_ptr<HeadlessCapture> _capture;
    std::unique_ptr<VoiceShelf> _voices;
};

}  // namespace platform
