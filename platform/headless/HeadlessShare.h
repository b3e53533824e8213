#pragma once
#include "platform/Services.h"
#include "platform/common/Recorder.h"

namespace platform {

// The share sheet and mail composer: each request is recorded as an external action. A device
// without the service (share.supported=false) reports so, and a call into it throws.
class HeadlessShare : public Share {
  public:
    HeadlessShare(bool supported, Recorder& recorder)
        : _supported(supported), _recorder(recorder) {}

    bool isSupported() override { return _supported; }
    void share(const ShareRequest& request) override;
    void composeMail(const MailRequest& request) override;

  private:
    bool _supported;
    Recorder& _recorder;
};
}  // namespace platform
