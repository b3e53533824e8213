#pragma once
#include "platform/Services.h"

namespace platform::sdl {

// Tracking authorisation exists only on iOS; a desktop reports it missing and refuses every
// request, which the app never makes once it has asked supported().
class SdlTracking : public Tracking {
  public:
    bool supported() override { return false; }
    TrackingStatus status() override;
    void requestAuthorization(std::function<void(TrackingStatus)> onAnswer) override;
    void requestIdentifier(
        std::function<void(const std::string& id, bool limitTracking)> onIdentifier) override;
};

}  // namespace platform::sdl
