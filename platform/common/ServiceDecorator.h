#pragma once
#include "platform/Services.h"

namespace platform {

// Stands around the services a host makes before anything else sees them: each wrap returns
// the service the app and the other services are given instead of `inner` (which it may return
// itself). The wrappers live as long as the decorator.
class ServiceDecorator {
  public:
    virtual ~ServiceDecorator() = default;
    virtual Log& wrap(Log& inner) = 0;
    virtual Audio& wrap(Audio& inner) = 0;
    virtual Browser& wrap(Browser& inner) = 0;
    virtual Rating& wrap(Rating& inner) = 0;
    virtual Share& wrap(Share& inner) = 0;
};

}  // namespace platform
