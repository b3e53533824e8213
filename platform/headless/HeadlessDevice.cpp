/*
 * Marks the core service initialised, or throws ServiceError and leaves the flag alone.
 */
#include "platform/headless/HeadlessDevice.h"

namespace platform {

void HeadlessDevice::coreInit() {
    if (!_coreSupported) throw ServiceError("platform core service not supported");
    _coreInitialised = true;
}

}  // namespace platform
