#pragma once
#include <string>

#include "platform/Services.h"
#include "platform/common/Recorder.h"

namespace platform::sdl {

// Opens web and mail addresses in the desktop's own programs. SDL_OpenURL starts the desktop's
// opener directly with the address as one argument; no shell ever sees it.
class SdlBrowser : public Browser {
  public:
    SdlBrowser(Log& log, Recorder* recorder) : _log(log), _recorder(recorder) {}
    // "_blank" and "_top" both go to the desktop browser: the app has no page of its own to
    // replace.
    void open(const std::string& url, const std::string& window) override;

  private:
    Log& _log;
    Recorder* _recorder;  // null: nothing is kept (no script reads it)
};

}  // namespace platform::sdl
