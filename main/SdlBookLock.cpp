#include "main/SdlBookLock.h"

#include <SDL.h>

#include <cstring>
#include <ostream>

#include "platform/sdl/SdlFaultStream.h"

namespace lectern {

namespace {

constexpr const char* kAlreadyOpen = "The book is already open in another window.";

// The dummy and offscreen drivers have no screen to show a box on; SDL would try the X server
// behind them anyway and wait there for a click nobody can give.
bool screenless() {
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

}  // namespace

std::optional<platform::FolderLock> lockBook(const std::string& dataDir) {
    platform::FolderLock lock(dataDir);
    std::ostream& faults = platform::sdl::faultStream();
    switch (lock.state()) {
        case platform::FolderLock::State::Held:
            return lock;
        case platform::FolderLock::State::Unavailable:
            // Two copies on a folder nobody can write to cannot lose each other's saves.
            faults << "lectern: the data folder cannot be locked (" << lock.error()
                   << "); going on without\n";
            return lock;
        case platform::FolderLock::State::Taken:
            break;
    }
    faults << "lectern: the book is already open in another window (data folder " << dataDir
           << ")\n";
    if (!screenless())
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Lectern", kAlreadyOpen, nullptr);
    return std::nullopt;
}

}  // namespace lectern
