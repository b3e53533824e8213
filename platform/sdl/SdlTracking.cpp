/*
 * Answers the status query and both requests by throwing ServiceError, so their callbacks never
 * run.
 */
#include "platform/sdl/SdlTracking.h"

namespace platform::sdl {

namespace {
// Being noreturn lets status() end without a return value.
[[noreturn]] void unsupported() {
    throw ServiceError("tracking authorisation is not available on a desktop");
}
}  // namespace

TrackingStatus SdlTracking::status() { unsupported(); }

void SdlTracking::requestAuthorization(std::function<void(TrackingStatus)>) { unsupported(); }

void SdlTracking::requestIdentifier(std::function<void(const std::string&, bool)>) {
    unsupported();
}

}  // namespace platform::sdl
