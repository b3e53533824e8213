#pragma once
#include <string>

#include "platform/Services.h"

namespace platform::sdl {

// Hands an address to the desktop's own opener. SDL_OpenURL starts it directly with the address
// as one argument; no shell ever sees it.
class SdlUrlOpener : public Browser {
  public:
    explicit SdlUrlOpener(Log& log) : _log(log) {}
    void open(const std::string& url, const std::string& window) override;

  private:
    Log& _log;
};

}  // namespace platform::sdl
