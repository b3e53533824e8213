#pragma once
#include <string>

#include "platform/Services.h"
#include "platform/common/Recorder.h"

namespace platform::sdl {

// The developer log of the window host: each line goes to standard error behind a prefix that
// tells it apart from the program's own error messages.
class SdlLog : public Log {
  public:
    explicit SdlLog(Recorder* recorder) : _recorder(recorder) {}
    void line(const std::string& text) override;

  private:
    Recorder* _recorder;  // null: nothing is kept (no script reads it)
};

}  // namespace platform::sdl
