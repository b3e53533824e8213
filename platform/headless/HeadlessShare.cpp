#include "platform/headless/HeadlessShare.h"

namespace platform {

void HeadlessShare::share(const ShareRequest& request) {
    if (!_supported) throw ServiceError("share service not available on this device");
    ExternalEvent e;
    e.kind = ExternalEvent::Kind::Share;
    e.message = request.message;
    e.link = request.link;
    if (request.image) {
        e.hasImage = true;
        e.imageWidth = request.image->width;
        e.imageHeight = request.image->height;
    }
    _recorder.external(std::move(e));
}

void HeadlessShare::composeMail(const MailRequest& request) {
    if (!_supported) throw ServiceError("mail composer not available on this device");
    ExternalEvent e;
    e.kind = ExternalEvent::Kind::Mail;
    e.to = request.to;
    e.subject = request.subject;
    e.body = request.body;
    e.cc = request.cc;
    e.bcc = request.bcc;
    e.html = request.html;
    _recorder.external(std::move(e));
}
}  // namespace platform
