#include "platform/sdl/SdlLog.h"

#include <cstdio>

namespace platform::sdl {

void SdlLog::line(const std::string& text) {
    std::fprintf(stderr, "lectern log: %s\n", text.c_str());
    std::fflush(stderr);
}

}  // namespace platform::sdl
