#pragma once
#include "platform/Services.h"
#include "platform/common/Recorder.h"

namespace platform {

// What a host records of a share sheet or a mail composer it was asked to open.
ExternalEvent shareEvent(const ShareRequest& request);
ExternalEvent mailEvent(const MailRequest& request);

}  // namespace platform
