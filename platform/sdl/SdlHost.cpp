#include "platform/sdl/SdlHost.h"

#include <SDL.h>
#include <cairo.h>
#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#endif

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "platform/NamedKey.h"
#include "platform/common/DataDir.h"
#include "runtime/Library.h"
#include "runtime/Stage.h"
#include "runtime/TextField.h"
#include "runtime/render/Fonts.h"
#include "runtime/render/Renderer.h"

namespace platform::sdl {

namespace {

// The desktop entry's id (packaging/linux/), which the window's class must equal.
constexpr const char* kDesktopId = "com.ostrelvane.lectern";

// Even at rest the loop turns this often, so that SDL's own housekeeping (such as keeping the
// screen saver away on X servers without a session bus) still runs.
constexpr int kLongestSleepMs = 10000;

Uint32 wakeEventType() {
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}

std::string prefFolder(Log& log) {
    if (char* path = SDL_GetPrefPath(kPrefOrg, kPrefApp)) {
        std::string dir = path;
        SDL_free(path);
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        return dir;
    }
    log.line(std::string("store: no preference folder (") + SDL_GetError() + ")");
    return defaultDataDir();
}

#if defined(__linux__) && !defined(__ANDROID__)
void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
#endif

// alsa-lib prints each failed probe of a sound card to stderr, nine lines on a machine without
// one; the audio service says it once in the log ("audio: no sound device ..."). SDL loads the
// library at run time, so the handler is set on that same library, loaded here first.
void quietSoundProbing() {
#if defined(__linux__) && !defined(__ANDROID__)
    static void* const alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    void* entry = dlsym(alsa, "snd_lib_error_set_handler");
    if (!entry) return;
    SetHandler set = nullptr;
    static_assert(sizeof set == sizeof entry);
    std::memcpy(&set, &entry, sizeof set);
    set(&ignoreAlsaMessage);
#endif
}

}  // namespace

// Each service is decorated as it is made, before another service or the app is given it, so
// that what goes through one service to another (a mail sent as an address) passes the
// decorator too.
SdlHost::SdlHost(SdlHostConfig config, const rt::Library& library)
    : HostCore(config.decorator), _config(std::move(config)), _library(library) {
    _tickMs = 1000.0 / static_cast<double>(SDL_GetPerformanceFrequency());
    quietSoundProbing();
    auto poster = [this](std::function<void()> fn) { post(std::move(fn)); };
    _log = std::make_unique<SdlLog>();
    Log& log = decorated<Log>(*_log);
    _audio = std::make_unique<SdlAudio>(library.sounds(), library.bundlePtr(), log);
    _dataDir = _config.dataDir.empty() ? prefFolder(log) : _config.dataDir;
    _store = std::make_unique<SqliteStoreService>(_dataDir, &log);
    _device = std::make_unique<SdlDevice>(_config.platformKind);
    _tracking = std::make_unique<SdlTracking>();
    _opener = std::make_unique<SdlUrlOpener>(log);
    _browser = std::make_unique<SdlBrowser>(log, decorated<Browser>(*_opener));
    if (!_config.platformServices)
        throw std::invalid_argument("the window host needs its platform's services");
    _platform = _config.platformServices({log, *_browser, _dataDir, _config.applicationId, poster});
    _files = std::make_unique<BundleFiles>(library.bundlePtr(), poster);
    _random = std::make_unique<SdlRandom>(_config.seed);
    _capture = std::make_unique<SdlCapture>(log);
    _voices = std::make_unique<VoiceShelf>(
        _dataDir, library.sounds(), &library.bundle(), &log,
        [this](const std::string& id, std::shared_ptr<const std::string> opus) {
            _audio->useOwnVoice(id, std::move(opus));
        });
    // SDL 2.26 reports no safe area on any platform; a phone port reads the platform's own insets
    // (Android's display cutout, iOS's safeAreaInsets) into here.
    provide({.log = &log,
             .audio = &decorated<Audio>(*_audio),
             .store = _store.get(),
             .device = _device.get(),
             .tracking = _tracking.get(),
             .rating = &decorated(_platform->rating()),
             .share = &decorated(_platform->share()),
             .browser = _browser.get(),
             .files = _files.get(),
             .random = _random.get(),
             .capture = _capture.get(),
             .voices = _voices.get(),
             .parentGate = _config.parentGate,
             .safeArea = {}});
}

SdlHost::~SdlHost() {
    if (_stage) _stage->onDraw = nullptr;
    _input.reset();
    _window.reset();
    _capture.reset();
    _voices.reset();
    _audio.reset();
    if (_watching) SDL_DelEventWatch(&SdlHost::lifecycleWatch, this);
    _waiter.reset();
    if (_videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlHost::presetHints() {
    // Clicks are handled as mouse events; SDL must not also report them as touches.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The window's class on X11 and its app id on Wayland name the desktop entry, so that a dock
    // matches the window to its menu entry. SDL reads them from the environment as the window
    // system starts; a class the user set stands.
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", kDesktopId, 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", kDesktopId, 0);
}

bool SdlHost::open(std::string& error) {
    presetHints();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start the window system: ") + SDL_GetError();
        return false;
    }
    _videoUp = true;
    // With no display SDL falls back to a window nobody can see, and the app would sit there
    // unseen for good. Only someone who asked for such a driver gets one.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && std::strcmp(asked, driver) == 0)) {
        error = "no display to open a window on (set DISPLAY, or run with --headless --script)";
        return false;
    }
    wakeEventType();
    _waiter = std::make_unique<EventWaiter>();
    _uiThread = SDL_ThreadID();
    SDL_AddEventWatch(&SdlHost::lifecycleWatch, this);
    _watching = true;
    // A phone turned on its side keeps the book's pages upright (read as the window is made).
    SDL_SetHint(SDL_HINT_ORIENTATIONS, _library.stageWidth() <= _library.stageHeight()
                                           ? "Portrait PortraitUpsideDown"
                                           : "LandscapeLeft LandscapeRight");
    try {
        if (!_library.renderContext().fontsInstalled())
            rt::render::installLibraryFonts(_library, _config.cacheDir);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    _window = std::make_unique<SdlWindow>(
        _library.stageWidth(), _library.stageHeight(), _library.background(),
        [this](cairo_t* cr, const Letterbox& box) {
            if (!_stage) return;
            cairo_translate(cr, box.offsetX, box.offsetY);
            cairo_scale(cr, box.scale, box.scale);
            rt::render::drawStage(cr, *_stage, _library.background());
        });
    _window->keepPlaceIn(_dataDir + "/window.json");
    if (!_window->open("Lectern", error)) return false;
    _input = std::make_unique<SdlInput>(
        *this, [this](double x, double y) { return _window->fromWindow(x, y); },
        [this](double x, double y) { return _window->fromNormalized(x, y); });
    _audio->open();
    // SDL starts with text input on at the desktop; it is on only while a field takes text.
    SDL_StopTextInput();
    _textInput = false;
    return true;
}

void SdlHost::attach(rt::Stage& stage) {
    _stage = &stage;
    _platform->attach(*_stage);
    _stage->onDraw = [this] {
        if (_window) _window->draw(_stage->damage());
    };
    _t0 = SDL_GetPerformanceCounter();
    _frames = 0;
}

void SdlHost::detach() {
    if (_stage) _stage->onDraw = nullptr;
    _stage = nullptr;
}

void SdlHost::showFirstFrame() {
    if (!_stage) return;
    runPosted();
    if (_window) _window->draw();
    _stage->markDrawn();
    _nextFrame = frameMs();
}

double SdlHost::now() const {
    if (_t0 == 0) return 0;
    return static_cast<double>(SDL_GetPerformanceCounter() - _t0) * _tickMs;
}

double SdlHost::frameMs() const { return _stage ? _stage->frameMs() : 1000.0 / 60; }

bool SdlHost::ended() const { return _ended || _device->exitRequested(); }

void SdlHost::wake() {
    SDL_Event e{};
    e.type = wakeEventType();
    SDL_PushEvent(&e);
}

bool SdlHost::wantFrame() const {
    return _forcedFrames > 0 || _stage->dirty() || _stage->needsFrames();
}

void SdlHost::runUntil(const std::function<bool()>& done, double deadline) {
    if (!_stage) return;
    while (!ended() && !done()) turn(done, deadline);
}

void SdlHost::turn(const std::function<bool()>& done, double deadline) {
    catchUp();
    if (ended() || done()) return;
    const double t = now();
    double wake = deadline;
    if (!_background) {
        if (wantFrame()) wake = std::min(wake, _nextFrame);
        if (auto due = _stage->nextTimerDue()) wake = std::min(wake, *due);
    }
    int timeout = kLongestSleepMs;
    if (wake <= t)
        timeout = 0;
    else if (wake - t < kLongestSleepMs)
        timeout = static_cast<int>(std::ceil(wake - t));
    SDL_Event event;
    if (_waiter->wait(event, timeout)) {
        handle(event);
        while (!ended() && SDL_PollEvent(&event)) handle(event);
    }
    syncTextInput();
}

void SdlHost::syncTextInput() {
    bool wanted = takesText();
    if (wanted == _textInput) return;
    _textInput = wanted;
    if (wanted) {
        // A phone's keyboard is placed (or the view moved) so that the field stays in sight.
        if (rt::TextField* field = _stage->focus(); field && _window) {
            const SDL_Rect area = _window->toWindow(field->stageBounds());
            SDL_SetTextInputRect(&area);
        }
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

void SdlHost::wentToBackground() { syncTextInput(); }

void SdlHost::cameToForeground() {
    // The page as it was, drawn whole: the surface may have been thrown away meanwhile.
    if (_window) _window->draw();
    _stage->markDrawn();
    _nextFrame = (std::floor(now() / frameMs()) + 1) * frameMs();
    syncTextInput();
}

void SdlHost::namedKey(const std::string& name) {
    if (!takesInput()) return;
    // Full screen is the window's business, not the app's.
    if (namedKeyFrom(name) == NamedKey::F11) {
        if (_window) _window->toggleFullScreen();
        return;
    }
    HostCore::namedKey(name);
    syncTextInput();
}

std::unique_ptr<std::streambuf> SdlHost::scriptInput(int fd) {
    return _platform->scriptInput(fd, *this);
}

void SdlHost::catchUp() {
    runPosted();
    if (_background) return;
    const double t = now();
    // Timers one due time at a time, so that what they post runs before the next one.
    while (auto due = _stage->nextTimerDue()) {
        if (*due > t) break;
        _stage->advanceTime(std::max(*due, _stage->now()));
        runPosted();
    }
    if (t >= _nextFrame) {
        if (wantFrame()) {
            _stage->advanceTime(t);
            ++_frames;
            if (_forcedFrames > 0) --_forcedFrames;
            _stage->displayFrame();
            runPosted();
        }
        // The next frame on the 60 Hz grid: after a stall the app skips frames instead of
        // racing through them, as a phone's display does.
        _nextFrame = (std::floor(t / frameMs()) + 1) * frameMs();
    }
    _stage->advanceTime(std::max(t, _stage->now()));
}

int SdlHost::lifecycleWatch(void* self, SDL_Event* event) {
    auto* host = static_cast<SdlHost*>(self);
    if (event->type == SDL_APP_WILLENTERBACKGROUND && SDL_ThreadID() == host->_uiThread)
        host->background();  // the queued copy then finds the app there already
    return 0;
}

void SdlHost::handle(const SDL_Event& event) {
    if (_input && _input->handle(event)) return;
    if (event.type == SDL_QUIT) {
        _ended = true;
    } else if (event.type == SDL_APP_WILLENTERBACKGROUND) {
        background();
    } else if (event.type == SDL_APP_DIDENTERFOREGROUND) {
        foreground();
    } else if (event.type == SDL_APP_LOWMEMORY) {
        lowMemory();
    } else if (event.type == SDL_RENDER_DEVICE_RESET || event.type == SDL_RENDER_TARGETS_RESET) {
        if (_window && event.type == SDL_RENDER_DEVICE_RESET) _window->deviceReset();
        if (_window && !_background) _window->draw();
    } else if (event.type == SDL_WINDOWEVENT && _window && event.window.windowID == _window->id()) {
        switch (event.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                _window->notePlace();
                [[fallthrough]];
            // On a screen of another pixel density the drawable changes size under the same
            // window size; the picture is made anew at the new one.
            case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                _window->draw();
                if (_stage) _stage->markDrawn();
                break;
            case SDL_WINDOWEVENT_MOVED:
                _window->notePlace();
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                _window->refresh();
                break;
            default:
                break;
        }
    }
}

}  // namespace platform::sdl
