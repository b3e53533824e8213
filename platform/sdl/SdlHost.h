#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <streambuf>
#include <string>

#include "platform/Services.h"
#include "platform/common/BundleFiles.h"
#include "platform/common/HostCore.h"
#include "platform/common/SqliteStoreService.h"
#include "platform/common/VoiceShelf.h"
#include "platform/sdl/EventWaiter.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlBrowser.h"
#include "platform/sdl/SdlCapture.h"
#include "platform/sdl/SdlDevice.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlLog.h"
#include "platform/sdl/SdlPlatformServices.h"
#include "platform/sdl/SdlRandom.h"
#include "platform/sdl/SdlTracking.h"
#include "platform/sdl/SdlUrlOpener.h"
#include "platform/sdl/SdlWindow.h"

namespace rt {
class Library;
class Stage;
}  // namespace rt

namespace platform::sdl {

struct SdlHostConfig {
    std::string platformKind;  // empty: what SDL_GetPlatform() names
    std::string dataDir;       // empty: SDL's preference folder
    std::string cacheDir;      // where fonts of an archive are copied out to
    std::optional<uint64_t> seed;
    // Stands around the services as they are made (the automation's recording); null: none.
    // It outlives the host.
    ServiceDecorator* decorator = nullptr;
    // The rating service's answer when the app asks it for the application id.
    std::string applicationId;
    // The parent gate in front of what leaves the app (`--set parent.gate=on|off`).
    bool parentGate = true;
    // Makes the services the target platform answers itself (rating, share, mail).
    SdlPlatformFactory platformServices;
};

// The desktop host: a window on the real clock. It drives the stage the way the headless host
// does (timers due first, then a displayed frame; posted callbacks after each step) but on real
// time, and it sleeps in SDL_WaitEventTimeout until the next event, timer or needed frame, so an
// app at rest costs next to nothing.
class SdlHost : public HostCore {
  public:
    SdlHost(SdlHostConfig config, const rt::Library& library);
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // The hints SDL reads as its video starts; open() sets them too, and a caller that starts
    // the video itself, ahead of the host, sets them first.
    static void presetHints();
    // Starts SDL's video, installs the bundle's fonts, opens the window and the sound device;
    // false with a one-line reason when there is no window to be had.
    bool open(std::string& error);
    // The stage this host drives. The clock starts now: t = 0 is the app's construction.
    void attach(rt::Stage& stage);
    // Lets go of the stage before it goes, so that nothing reaches it afterwards.
    void detach();
    // Shows the constructed app (frame 0 at t = 0).
    void showFirstFrame();

    double now() const;
    uint64_t framesShown() const { return _frames; }
    // Runs the loop until `done()` holds (checked after every step) or the app has ended. A
    // `deadline` on the clock wakes the loop in time for a `done()` that depends on the time.
    void runUntil(const std::function<bool()>& done,
                  double deadline = std::numeric_limits<double>::infinity());
    void run() {
        runUntil([] { return false; });
    }
    // The next `n` displayed frames happen even when nothing on the stage moves.
    void forceFrames(int n) { _forcedFrames += n; }
    // The app asked to exit, the window was closed, or end() was called.
    bool ended() const;
    void end() { _ended = true; }
    // Ends the current wait early; callable from any thread.
    static void wake();

    // Input is run to completion like a window event; f11 is the window's own.
    void namedKey(const std::string& name) override;
    bool textArrives() const override { return _textInput; }

    // Whether SDL's text input (the on-screen keyboard on a phone) is on.
    bool textInput() const { return _textInput; }
    // Text input on while a shown input field has the focus, off otherwise.
    void syncTextInput();

    rt::Stage& stage() { return *_stage; }
    const rt::Library& library() const { return _library; }
    SdlWindow& window() { return *_window; }
    SdlAudio& audio() { return *_audio; }
    SqliteStoreService& store() { return *_store; }
    // The automation's commands read from `fd` as the platform reads them, the window running
    // while they are awaited; null where the platform reads no scripts.
    std::unique_ptr<std::streambuf> scriptInput(int fd);

  private:
    // Sees each event as it is queued. iOS delivers "will enter the background" from the main
    // thread inside its own callback and may give the app no more time after it returns, so the
    // app is sent to the background right there when the event comes on the UI thread; from
    // another thread (Android's) it waits for the loop, like every other event.
    static int lifecycleWatch(void* self, SDL_Event* event);
    // Input first lets every timer that was due before it fire, as it would have on a host that
    // was not busy.
    void beforeInput() override { catchUp(); }
    // A phone's life (SDL's application events, or the automation's `app` commands): in the
    // background nothing is drawn and no timer or frame runs; back, the page is drawn whole.
    void wentToBackground() override;
    void cameToForeground() override;
    void turn(const std::function<bool()>& done, double deadline);
    void handle(const SDL_Event& event);
    // Fires the timers due by now, then shows a frame if one is due and wanted.
    void catchUp();
    bool wantFrame() const;
    double frameMs() const;

    SdlHostConfig _config;
    std::string _dataDir;  // the app's data folder: the store, the window's place
    const rt::Library& _library;
    uint64_t _t0 = 0;  // performance-counter ticks at t = 0
    double _tickMs = 0;
    uint64_t _frames = 0;
    double _nextFrame = 0;
    int _forcedFrames = 0;
    bool _videoUp = false;
    bool _ended = false;
    bool _textInput = false;

    std::unique_ptr<SdlLog> _log;
    std::unique_ptr<SdlAudio> _audio;
    std::unique_ptr<SqliteStoreService> _store;
    std::unique_ptr<SdlDevice> _device;
    std::unique_ptr<SdlTracking> _tracking;
    std::unique_ptr<SdlUrlOpener> _opener;
    std::unique_ptr<SdlBrowser> _browser;
    std::unique_ptr<SdlPlatformServices> _platform;
    std::unique_ptr<BundleFiles> _files;
    std::unique_ptr<SdlRandom> _random;
    std::unique_ptr<SdlCapture> _capture;
    std::unique_ptr<VoiceShelf> _voices;
    std::unique_ptr<SdlWindow> _window;
    std::unique_ptr<EventWaiter> _waiter;
    SDL_threadID _uiThread = 0;
    bool _watching = false;
    std::unique_ptr<SdlInput> _input;
};

}  // namespace platform::sdl
