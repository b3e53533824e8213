#include "platform/sdl/EventWaiter.h"

#include <cstring>
#include <initializer_list>

namespace platform::sdl {

namespace {

bool driverWaits() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    for (const char* waits : {"x11", "wayland", "windows", "cocoa"})
        if (std::strcmp(driver, waits) == 0) return true;
    return false;
}

}  // namespace

EventWaiter::EventWaiter() : _native(driverWaits()) {
    if (_native) return;
    _queued = SDL_CreateSemaphore(0);
    if (_queued)
        SDL_AddEventWatch(&EventWaiter::onEvent, this);
    else
        _native = true;  // without a semaphore SDL's polling wait is still correct
}

EventWaiter::~EventWaiter() {
    if (!_queued) return;
    SDL_DelEventWatch(&EventWaiter::onEvent, this);
    SDL_DestroySemaphore(_queued);
}

int EventWaiter::onEvent(void* self, SDL_Event* /*event*/) {
    SDL_SemPost(static_cast<EventWaiter*>(self)->_queued);
    return 0;
}

bool EventWaiter::wait(SDL_Event& event, int timeoutMs) {
    if (_native) return SDL_WaitEventTimeout(&event, timeoutMs) != 0;
    const Uint64 start = SDL_GetTicks64();
    for (;;) {
        // Pumping lets the driver queue what the system has for it (on Android it also blocks
        // while the app is paused); each queued event posts the semaphore.
        SDL_PumpEvents();
        if (SDL_PollEvent(&event)) return true;
        const Uint64 spent = SDL_GetTicks64() - start;
        if (spent >= static_cast<Uint64>(timeoutMs)) return false;
        // A post between the poll and this wait is kept by the semaphore's count, so no event
        // can slip past; a count left by events already handled only turns this loop once more.
        SDL_SemWaitTimeout(_queued, static_cast<Uint32>(timeoutMs - static_cast<int>(spent)));
    }
}

}  // namespace platform::sdl
