/*
 * Copies a request's fields into an event of the matching kind, leaving its time at 0 for
 * Recorder::external to stamp.
 */
#include "platform/common/ExternalEvents.h"

namespace platform {

ExternalEvent shareEvent(const ShareRequest& request) {
    ExternalEvent e;
    e.kind = ExternalEvent::Kind::Share;
    e.message = request.message;
    e.link = request.link;
    // Keeps the picture's size but not its pixels, so the event does not hold the image in memory.
    if (request.image) {
        e.hasImage = true;
        e.imageWidth = request.image->width;
        e.imageHeight = request.image->height;
    }
    return e;
}

ExternalEvent mailEvent(const MailRequest& request) {
    ExternalEvent e;
    e.kind = ExternalEvent::Kind::Mail;
    e.to = request.to;
    e.subject = request.subject;
    e.body = request.body;
    e.cc = request.cc;
    e.bcc = request.bcc;
    e.html = request.html;
    return e;
}

}  // namespace platform
