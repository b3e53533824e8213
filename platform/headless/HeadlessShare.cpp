/*
 * Passes share and mail requests to the recorder as external events; when sharing is unsupported,
 * both throw before anything is recorded.
 */
#include "platform/headless/HeadlessShare.h"

#include "platform/common/ExternalEvents.h"

namespace platform {

void HeadlessShare::share(const ShareRequest& request) {
    if (!_supported) throw ServiceError("share service not available on this device");
    _recorder.external(shareEvent(request));
}

void HeadlessShare::composeMail(const MailRequest& request) {
    if (!_supported) throw ServiceError("mail composer not available on this device");
    _recorder.external(mailEvent(request));
}
}  // namespace platform
