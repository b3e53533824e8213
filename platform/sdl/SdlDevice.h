#pragma once
#include <string>

#include "platform/Services.h"

namespace platform::sdl {

// Device and application services of the window host.
class SdlDevice : public Device {
  public:
    // `platformKind` empty: the name SDL gives the running platform.
    explicit SdlDevice(std::string platformKind);

    // The window always shows the whole design area scaled by one factor; the app's request is
    // what the host already does, so it is only remembered.
    void setShowAllScaleMode() override { _showAll = true; }
    void keepAwake() override;
    void exitApp() override { _exit = true; }
    bool exitRequested() const override { return _exit; }
    bool coreSupported() override { return true; }
    // A desktop has no platform core to start: SDL itself is already up when the app asks.
    void coreInit() override {}
    std::string platformKind() const override { return _kind; }

    bool showAll() const { return _showAll; }

  private:
    std::string _kind;
    bool _showAll = false;
    bool _exit = false;
};

}  // namespace platform::sdl
