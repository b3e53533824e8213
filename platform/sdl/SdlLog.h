#pragma once
#include <string>

#include "platform/Services.h"

namespace platform::sdl {

// The developer log of the window host: each line goes to standard error (on phones to SDL_Log)
// behind a prefix that tells it apart from the program's own error messages.
class SdlLog : public Log {
  public:
    void line(const std::string& text) override;
};

}  // namespace platform::sdl
