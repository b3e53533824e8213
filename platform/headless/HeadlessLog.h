#pragma once
#include "platform/Services.h"
#include "platform/common/Recorder.h"

namespace platform {

// The developer log of the headless host: lines are kept for the automation `log` command.
class HeadlessLog : public Log {
  public:
    explicit HeadlessLog(Recorder& recorder) : _recorder(recorder) {}
    void line(const std::string& text) override { _recorder.logLine(text); }

  private:
    Recorder& _recorder;
};

}  // namespace platform
