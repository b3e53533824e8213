#pragma once
#include <SDL.h>

namespace platform::sdl {

// Waits for the next event without waking while nothing happens. SDL's own timed wait sleeps
// only on drivers that can wait on the system's queue (X11, Wayland, Windows, macOS); on the
// others (dummy, Android, iOS) it polls every millisecond, which drains a phone's battery while a
// book lies open. There an event watch, which sees every event as it is queued from any thread,
// wakes a semaphore the UI thread sleeps on. Made after the event subsystem is up.
class EventWaiter {
  public:
    EventWaiter();
    ~EventWaiter();
    EventWaiter(const EventWaiter&) = delete;
    EventWaiter& operator=(const EventWaiter&) = delete;

    // Like SDL_WaitEventTimeout: true with the next event, false when `timeoutMs` passed first.
    bool wait(SDL_Event& event, int timeoutMs);
    // Whether the driver sleeps in SDL's own wait, so that no watch is needed.
    bool nativeWait() const { return _native; }

  private:
    static int onEvent(void* self, SDL_Event* event);

    bool _native;
    SDL_sem* _queued = nullptr;
};

}  // namespace platform::sdl
