#include "platform/desktop/DesktopScriptInput.h"

#include <unistd.h>

#include <cerrno>

#include "platform/sdl/SdlHost.h"

namespace platform::desktop {

DesktopScriptInput::DesktopScriptInput(int fd, sdl::SdlHost& host)
    : _host(host), _shared(std::make_shared<Shared>()) {
    // Detached: a reader blocked on a terminal or pipe cannot be interrupted portably, and the
    // process may end while it waits; it holds only its share of the queue.
    std::thread(&DesktopScriptInput::read, fd, _shared).detach();
}

DesktopScriptInput::~DesktopScriptInput() = default;

// By value: the reading thread holds its own reference for as long as it runs.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
void DesktopScriptInput::read(int fd, std::shared_ptr<Shared> shared) {
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        std::lock_guard lock(shared->mutex);
        if (n <= 0) {
            shared->eof = true;
        } else {
            shared->chunks.emplace_back(buffer, static_cast<size_t>(n));
        }
        shared->ready = true;
        sdl::SdlHost::wake();
        if (n <= 0) break;
    }
    if (fd != STDIN_FILENO) ::close(fd);
}

DesktopScriptInput::int_type DesktopScriptInput::underflow() {
    for (;;) {
        {
            std::lock_guard lock(_shared->mutex);
            if (!_shared->chunks.empty()) {
                _current = std::move(_shared->chunks.front());
                _shared->chunks.pop_front();
                if (_shared->chunks.empty() && !_shared->eof) _shared->ready = false;
                setg(_current.data(), _current.data(), _current.data() + _current.size());
                return traits_type::to_int_type(_current.front());
            }
            if (_shared->eof) return traits_type::eof();
        }
        if (_host.ended()) return traits_type::eof();
        _host.runUntil([this] { return _shared->ready.load(); });
    }
}

}  // namespace platform::desktop
