#pragma once
#include <functional>
#include <memory>
#include <streambuf>
#include <string>

#include "platform/Services.h"

namespace rt {
class Stage;
}

namespace platform::sdl {

class SdlHost;

// What the window host hands a platform's own services when it makes them.
struct SdlServiceContext {
    Log& log;
    Browser& browser;
    std::string dataDir;                              // the app's data folder
    std::string applicationId;                        // the rating service's answer to a retrieval
    std::function<void(std::function<void()>)> post;  // runs a function later on the UI thread
};

// The services SDL has no portable form of: each platform answers them with its own system
// (a desktop's mail program, a phone's share sheet and in-app review).
class SdlPlatformServices {
  public:
    virtual ~SdlPlatformServices() = default;
    virtual Rating& rating() = 0;
    virtual Share& share() = 0;
    // The app's display is up; a service that draws in the window draws there.
    virtual void attach(rt::Stage& stage) = 0;
    // The automation's commands from `fd` (which it then owns, unless it is standard input),
    // read so that `host` runs on while a line is awaited; null: this platform reads no scripts.
    virtual std::unique_ptr<std::streambuf> scriptInput(int fd, SdlHost& host) {
        (void)fd;
        (void)host;
        return nullptr;
    }
};

using SdlPlatformFactory =
    std::function<std::unique_ptr<SdlPlatformServices>(const SdlServiceContext&)>;

// Defined by the target platform's own folder (platform/desktop for a Linux desktop), which
// CMake picks; the entry point passes it to the host. The window host itself never calls it.
std::unique_ptr<SdlPlatformServices> makePlatformServices(const SdlServiceContext& context);

}  // namespace platform::sdl
