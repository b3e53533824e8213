/*
 * Builds the app's share request and feedback mail from the session's settings and hands each to
 * the platform's share service. Both paths first go through one support check, and what the
 * service throws is swallowed, so callers get no sign of failure. The platform kind is read once
 * per share and picks both the wording and the link, which keeps the two in step.
 */
#include "app/utils/ShareCoding.h"

#include <exception>

#include "app/Session.h"
#include "runtime/Clip.h"
#include "runtime/Stage.h"

namespace app {

namespace {

// Without a device service the kind is empty, which gets the general store phrase and the iOS
// link.
std::string platformKind(const Session& session) {
    platform::Device* device = session.services.device;
    return device ? device->platformKind() : std::string();
}

std::string phraseFor(const std::string& kind) {
    if (kind == "Android") return " - A good app on android play store! ";
    if (kind == "iOS") return " - A good app on app store! ";
    return " - A good app on store! ";
}

// True also means the pointer is not null, so callers may dereference it afterwards; a check that
// throws counts as unsupported.
bool shareSupported(platform::Share* share) {
    try {
        return share && share->isSupported();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

// For "iOS" and a name N with description D this gives "N - A good app on app store! D, Play 'N'";
// the phrase brings its own spaces.
std::string ShareCoding::shareMessage(const Constants& settings, const std::string& kind) {
    return settings.strAppName + phraseFor(kind) + settings.strDescription + ", Play '" +
           settings.strAppName + "'";
}

std::string ShareCoding::shareLink(const Constants& settings, const std::string& kind) {
    return kind == "Android" ? settings.strApplicationURL : settings.strApplicationURL_IOS;
}

void ShareCoding::shareGenericMessageWithImage(const Session& session,
                                               const std::shared_ptr<const rt::Image>& image) {
    platform::Share* share = session.services.share;
    if (!shareSupported(share)) return;
    platform::ShareRequest request;
    // A sheet anchored at the middle of the display, without an arrow.
    double w = 750, h = 1334;
    if (rt::Clip* root = session.mainTimeline(); root && root->stage()) {
        w = root->stage()->width();
        h = root->stage()->height();
    }
    // With no stage the fallback size puts the anchor at (375, 667).
    request.anchorX = w / 2;
    request.anchorY = h / 2;
    request.arrow = "none";
    std::string kind = platformKind(session);
    request.message = shareMessage(session.constants, kind);
    request.link = shareLink(session.constants, kind);
    request.image = image;
    try {
        share->share(request);
    } catch (const std::exception&) {
        // The sheet's outcome, failure included, is not the app's concern.
    }
}

void ShareCoding::showEmailComposer(const Session& session, const std::string& subject,
                                    const std::string& body) {
    const auto& services = session.services;
    if (shareSupported(services.share)) {
        platform::MailRequest mail;
        mail.subject = subject;
        mail.body = body;
        mail.to = session.constants.strEmail;
        mail.html = true;
        try {
            services.share->composeMail(mail);
        } catch (const std::exception&) {
            // A composer that fails has shown the user its own reason, if any.
        }
        // Returns even when the composer threw, so the mailto: link never opens on top of a
        // composer attempt.
        return;
    }
    if (services.browser) services.browser->open("mailto:" + session.constants.strEmail, "_blank");
}

}  // namespace app
