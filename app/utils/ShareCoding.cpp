#include "app/utils/ShareCoding.h"

#include <exception>

#include "app/Constants.h"
#include "app/Lectern.h"
#include "platform/Services.h"
#include "runtime/Stage.h"

namespace app {

namespace {

std::string platformKind() {
    platform::Device* device = platform::services().device;
    return device ? device->platformKind() : std::string();
}

std::string phraseFor(const std::string& kind) {
    if (kind == "Android") return " - A good app on android play store! ";
    if (kind == "iOS") return " - A good app on app store! ";
    return " - A good app on store! ";
}

bool shareSupported(platform::Share* share) {
    try {
        return share && share->isSupported();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

std::string ShareCoding::shareMessage(const std::string& kind) {
    return Constants::strAppName + phraseFor(kind) + Constants::strDescription + ", Play '" +
           Constants::strAppName + "'";
}

std::string ShareCoding::shareLink(const std::string& kind) {
    return kind == "Android" ? Constants::strApplicationURL : Constants::strApplicationURL_IOS;
}

void ShareCoding::shareGenericMessageWithImage(const std::shared_ptr<const rt::Image>& image) {
    platform::Share* share = platform::services().share;
    if (!shareSupported(share)) return;
    platform::ShareRequest request;
    // A sheet anchored at the middle of the display, without an arrow.
    double w = 750, h = 1334;
    if (Lectern::ROOT && Lectern::ROOT->stage()) {
        w = Lectern::ROOT->stage()->width();
        h = Lectern::ROOT->stage()->height();
    }
    request.anchorX = w / 2;
    request.anchorY = h / 2;
    request.arrow = "none";
    std::string kind = platformKind();
    request.message = shareMessage(kind);
    request.link = shareLink(kind);
    request.image = image;
    try {
        share->share(request);
    } catch (const std::exception&) {
        // The sheet's outcome, failure included, is not the app's concern.
    }
}

void ShareCoding::showEmailComposer(const std::string& subject, const std::string& body) {
    const auto& services = platform::services();
    if (shareSupported(services.share)) {
        platform::MailRequest mail;
        mail.subject = subject;
        mail.body = body;
        mail.to = Constants::strEmail;
        mail.html = true;
        try {
            services.share->composeMail(mail);
        } catch (const std::exception&) {
            // A composer that fails has shown the user its own reason, if any.
        }
        return;
    }
    if (services.browser) services.browser->open("mailto:" + Constants::strEmail, "_blank");
}

}  // namespace app
