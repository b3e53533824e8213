#pragma once
#include "platform/Services.h"
#include "platform/common/Recorder.h"

namespace platform {

// Opening an address outside the app: recorded, never opened.
class HeadlessBrowser : public Browser {
  public:
    explicit HeadlessBrowser(Recorder& recorder) : _recorder(recorder) {}
    void open(const std::string& url, const std::string& window) override;

  private:
    Recorder& _recorder;
};

}  // namespace platform
