/*
 * Picks the fault stream by platform at compile time, and adapts SDL_Log to std::ostream with a
 * buffer that collects characters until a newline or flush.
 */
#include "platform/sdl/SdlFaultStream.h"

#include <SDL.h>

#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace platform::sdl {

namespace {

// Gathers a line and hands it to SDL_Log at its end (or when flushed with a part pending).
class SdlLogBuffer : public std::streambuf {
  protected:
    // No put area is set, so each character written comes through here and none waits outside
    // _line.
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        std::lock_guard lock(_mutex);
        if (traits_type::to_char_type(c) == '\n')
            emit();
        else
            _line.push_back(traits_type::to_char_type(c));
        return c;
    }
    int sync() override {
        std::lock_guard lock(_mutex);
        // std::endl flushes just after its newline has emitted the line; this check avoids logging
        // an empty one.
        if (!_line.empty()) emit();
        return 0;
    }

  private:
    // Called with _mutex held.
    void emit() {
        SDL_Log("%s", _line.c_str());
        _line.clear();
    }
    std::mutex _mutex;
    std::string _line;
};

}  // namespace

bool faultsToPlatformLog() {
#if defined(__ANDROID__) || (defined(__APPLE__) && TARGET_OS_IPHONE)
    return true;
#else
    return false;
#endif
}

std::ostream& faultStream() {
    if (!faultsToPlatformLog()) return std::cerr;
    static SdlLogBuffer buffer;
    static std::ostream stream(&buffer);
    return stream;
}

}  // namespace platform::sdl
