#pragma once
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <streambuf>
#include <string>
#include <thread>

namespace platform::sdl {
class SdlHost;
}

namespace platform::desktop {

// The automation commands as a stream that never stalls the window: a reader thread takes the
// bytes from the file descriptor, and while the script waits for its next line the host's loop
// runs on (timers, frames, real input, redraws). The thread touches nothing but its queue.
class DesktopScriptInput : public std::streambuf {
  public:
    // Takes ownership of `fd` unless it is standard input.
    DesktopScriptInput(int fd, sdl::SdlHost& host);
    ~DesktopScriptInput() override;
    DesktopScriptInput(const DesktopScriptInput&) = delete;
    DesktopScriptInput& operator=(const DesktopScriptInput&) = delete;

  protected:
    int_type underflow() override;

  private:
    struct Shared {
        std::mutex mutex;
        std::deque<std::string> chunks;
        bool eof = false;
        std::atomic<bool> ready{false};
    };
    static void read(int fd, std::shared_ptr<Shared> shared);

    sdl::SdlHost& _host;
    std::shared_ptr<Shared> _shared;  // shared with the reader, which may outlive this object
    std::string _current;
};

}  // namespace platform::desktop
