#include "platform/sdl/SdlDevice.h"

#include <SDL.h>

#include <utility>

namespace platform::sdl {

SdlDevice::SdlDevice(std::string platformKind)
    : _kind(platformKind.empty() ? SDL_GetPlatform() : std::move(platformKind)) {}

void SdlDevice::keepAwake() {
    // SDL turns the screen saver back on when the video subsystem restarts, so the app's repeated
    // requests (each screen asks again) are honoured every time, not just the first.
    SDL_DisableScreenSaver();
}

}  // namespace platform::sdl
