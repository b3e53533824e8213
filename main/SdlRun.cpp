#include "main/SdlRun.h"

#include <SDL.h>

#include <future>
#include <iostream>
#include <memory>
#include <optional>

#include "app/Constants.h"
#include "main/AppRunner.h"
#include "main/Fault.h"
#include "main/SdlBookLock.h"
#include "platform/ServiceSettings.h"
#include "platform/sdl/SdlBundle.h"
#include "platform/sdl/SdlFaultStream.h"
#include "platform/sdl/SdlFolders.h"
#include "platform/sdl/SdlHost.h"
#include "platform/sdl/SdlPlatformServices.h"

#if LECTERN_AUTOMATION
#include "main/SdlScriptHost.h"
#include "platform/common/RecordingServices.h"
#endif

namespace lectern {

namespace {

// Whether there is a display to start the window system on ahead of the library. Without one
// the window system's own complaints would come before the bundle's one line; the host then
// says there is no display, once the bundle has been read.
bool displayLikely() {
#if defined(__linux__) && !defined(__ANDROID__)
    return SDL_getenv("DISPLAY") || SDL_getenv("WAYLAND_DISPLAY") || SDL_getenv("SDL_VIDEODRIVER");
#else
    return true;
#endif
}

// The window takes the keys the table marks for it; the others shape the headless services.
platform::ServiceSettings windowSettings(const Options& options) {
    platform::ServiceSettings settings;
    for (const auto& [key, value] : options.sets) {
        const platform::Setting* setting = platform::findSetting(key);
        if (setting && setting->window)
            setting->read(settings, value);
        else
            std::cerr << "lectern: option --set " << key
                      << ": only the headless host has this setting; ignored\n";
    }
    return settings;
}

}  // namespace

int runSdl(const Options& options) {
    const platform::ServiceSettings settings = windowSettings(options);
#if LECTERN_AUTOMATION
    int scriptFd = -1;
    if (!options.script.empty()) {
        scriptFd = openScript(options.script);
        if (scriptFd < 0) {
            std::cerr << "lectern: option --script: cannot read '" << options.script << "'\n";
            return 2;
        }
    }
#endif
    const std::string assets =
        options.assets.empty() ? platform::sdl::defaultBundlePath() : options.assets;
    const platform::AppFolders folders = platform::sdl::appFolders(options.dataDir);
    const std::string cacheDir = folders.cache;
    const std::optional<platform::FolderLock> bookLock = lockBook(folders.data);
    if (!bookLock) return 0;
    // The window system comes up while the library is read on a thread of its own: each takes
    // tens of milliseconds, and neither needs the other. The host's own start of the window
    // system then finds it up (SDL counts the starts of a subsystem and its stops).
    auto loading = std::async(std::launch::async, [&] {
        return std::make_unique<AppRunner>(platform::sdl::openBundle(assets), cacheDir);
    });
    platform::sdl::SdlHost::presetHints();
    const bool videoEarly =
        displayLikely() && SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    struct VideoStop {
        bool up;
        ~VideoStop() {
            if (up) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        }
    } videoStop{videoEarly};
    std::ostream& faults = platform::sdl::faultStream();
    std::unique_ptr<AppRunner> runner;
    // Whatever the loader thread threw (a bundle's own fault, no memory, a file system fault)
    // comes back through the future and ends the start with one line.
    if (const int code = guarded(
            "the library could not be read: ",
            [&] {
                runner = loading.get();
                return 0;
            },
            faults))
        return code;
    platform::sdl::SdlHostConfig config;
    config.platformKind = options.platform;
    config.dataDir = folders.data;
    config.cacheDir = cacheDir;
    config.seed = options.seed;
    config.applicationId = app::Constants().ANDROID_ID;
    config.parentGate = settings.parentGate;
    config.platformServices = platform::sdl::makePlatformServices;
#if LECTERN_AUTOMATION
    // A script reads what the app asked of the services, kept by a decorator around them.
    platform::Recorder recorder;
    platform::RecordingServices recording(recorder);
    if (scriptFd >= 0) config.decorator = &recording;
#endif
    auto host = std::make_unique<platform::sdl::SdlHost>(config, runner->library());
#if LECTERN_AUTOMATION
    recorder.setClock([&host] { return host->now(); });
#endif
    int code = 0;
    std::string error;
    if (!host->open(error)) {
        faults << "lectern: " << error << '\n';
        code = 1;
    } else {
        // A fault that escapes the app ends it here with one line, and the tree and the host
        // still go down in order; what the store wrote is on disk, each write being whole.
        code = guarded(
            "the app failed to start: ",
            [&] {
                host->attach(runner->stage());
                runner->start(host->services());
                host->showFirstFrame();
                return 0;
            },
            faults);
        if (code == 0)
            code = guarded(
                "the app stopped on a fault: ",
                [&] {
#if LECTERN_AUTOMATION
                    if (scriptFd >= 0) return runWindowScript(*host, recorder, scriptFd);
#endif
                    host->run();
                    return 0;
                },
                faults);
    }
    // The app's tree goes before the host: its clips may still call the services as they die.
    host->detach();
    runner.reset();
    host.reset();
    return code;
}

}  // namespace lectern
