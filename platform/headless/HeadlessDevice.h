#pragma once
#include <string>

#include "platform/Services.h"

namespace platform {

// Device services of the headless host: the platform kind and core support as configured; an
// exit request is only a flag that the automation driver reads.
class HeadlessDevice : public Device {
  public:
    HeadlessDevice(std::string platformKind, bool coreSupported)
        : _kind(std::move(platformKind)), _coreSupported(coreSupported) {}

    void setShowAllScaleMode() override { _showAll = true; }
    void keepAwake() override { _keepAwake = true; }
    void exitApp() override { _exit = true; }
    bool exitRequested() const override { return _exit; }
    bool coreSupported() override { return _coreSupported; }
    void coreInit() override;
    std::string platformKind() const override { return _kind; }

    bool showAllScaleMode() const { return _showAll; }
    bool keptAwake() const { return _keepAwake; }
    bool coreInitialised() const { return _coreInitialised; }

  private:
    std::string _kind;
    bool _coreSupported;
    bool _showAll = false, _keepAwake = false, _exit = false, _coreInitialised = false;
};

}  // namespace platform
