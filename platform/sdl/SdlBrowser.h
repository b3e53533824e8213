#pragma once
#include <string>

#include "platform/Services.h"

namespace platform::sdl {

// Opens web and mail addresses in the desktop's own programs, and nothing else: an address the
// policy refuses is logged and goes no further than here.
class SdlBrowser : public Browser {
  public:
    // `opener` takes each address that passes.
    SdlBrowser(Log& log, Browser& opener) : _log(log), _opener(opener) {}
    // "_blank" and "_top" both go to the desktop browser: the app has no page of its own to
    // replace.
    void open(const std::string& url, const std::string& window) override;

  private:
    Log& _log;
    Browser& _opener;
};

}  // namespace platform::sdl
