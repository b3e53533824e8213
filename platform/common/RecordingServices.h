#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/common/Recorder.h"
#include "platform/common/ServiceDecorator.h"

namespace platform {

// Keeps what the app asks of a host's real services for the automation: every log line, every
// play, stop and stop-all, every address opened, share sheet, mail composer and rating dialog,
// stamped with the recorder's clock. Each wrap hands the call on to the real service unchanged,
// so the services themselves know nothing of automation.
class RecordingServices : public ServiceDecorator {
  public:
    explicit RecordingServices(Recorder& recorder);
    ~RecordingServices() override;
    RecordingServices(const RecordingServices&) = delete;
    RecordingServices& operator=(const RecordingServices&) = delete;

    Log& wrap(Log& inner) override;
    Audio& wrap(Audio& inner) override;
    Browser& wrap(Browser& inner) override;
    Rating& wrap(Rating& inner) override;
    Share& wrap(Share& inner) override;

  private:
    template <class Wrapper, class Service>
    Service& keep(Service& inner);

    Recorder& _recorder;
    std::vector<std::shared_ptr<void>> _wrappers;
};

}  // namespace platform
