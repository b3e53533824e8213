/*
 * Wires the outgoing links: the kind given at construction selects the control name, the address
 * and the platforms a clip shows on. The first frame sets the channel address, attaches the
 * listeners and settles visibility. A tap first goes through the app's askParent, and the browser
 * opens the address only from the callback passed to it.
 */
#include "app/timeline/LinkClip.h"

#include "app/Constants.h"
#include "platform/Services.h"

namespace app {

namespace {

constexpr const char* kKey = "LinkClip";

std::string platformKind(const AppContext& app) {
    platform::Device* device = app.services().device;
    return device ? device->platformKind() : std::string();
}

}  // namespace

LinkClip::LinkClip(Kind kind) : _kind(kind) {
    addFrameScript(1, [this] { firstFrame(); });
}

const char* LinkClip::controlName(Kind kind) {
    switch (kind) {
        case Kind::IslamicApps:
            return "btnIslamicAppsOstrel";
        case Kind::ParaApps:
            return "btnParaApps";
        case Kind::YouTube:
            return "btnYoutube";
        case Kind::Sprite211:
            break;
    }
    return "";
}

bool LinkClip::shownOn(Kind kind, const std::string& platformKind) {
    switch (kind) {
        case Kind::ParaApps:
            // An unknown platform, passed as an empty string, shows this clip and hides the
            // iOS-only one below.
            return platformKind != "iOS";
        case Kind::Sprite211:
            return platformKind == "iOS";
        case Kind::IslamicApps:
        case Kind::YouTube:
            break;
    }
    return true;
}

std::string LinkClip::address() const {
    const AppContext* app = context();
    if (!app) return {};
    const Constants& settings = app->settings();
    switch (_kind) {
        // Any platform kind other than Android, the empty one included, gets the iOS address.
        case Kind::IslamicApps:
            // Chosen at the tap: the store of the running platform.
            return platformKind(*app) == "Android" ? settings.strMoreApps
                                                   : settings.strMoreApps_IOS;
        case Kind::ParaApps:
            return settings.strMoreAppsMarlock;
        case Kind::YouTube:
            return strURL;
        case Kind::Sprite211:
            break;
    }
    return {};
}

void LinkClip::firstFrame() {
    const AppContext* app = context();
    if (_kind == Kind::YouTube && app)
        strURL = app->settings().VIDEO_SERVICE_URL + "/channel/" +
                 app->settings().VIDEO_CHANNEL_ID + "?view_as=subscriber&sub_confirmation=1";
    // The listeners hold the clip weakly, so a clip cannot be kept alive by its own listeners.
    std::weak_ptr<rt::Node> weak = weak_from_this();
    const char* control = controlName(_kind);
    // Sprite211 has an empty control name, so no child is looked up for it and no tap is wired.
    if (rt::Node* node = *control ? childByName(control) : nullptr) {
        node->addEventListener(rt::EventType::Click, kKey, [weak](rt::Event&) {
            auto self = std::static_pointer_cast<LinkClip>(weak.lock());
            AppContext* app = self ? self->context() : nullptr;
            if (!app) return;
            // The clip is locked again inside the callback: it may be gone by the time the
            // callback runs, and then nothing opens.
            app->askParent(self->name(), [weak, app] {
                auto link = std::static_pointer_cast<LinkClip>(weak.lock());
                platform::Browser* browser = app->services().browser;
                if (link && browser) browser->open(link->address(), "_blank");
            });
        });
    }
    if (_kind != Kind::Sprite211) {
        auto scaleTo = [weak](double s) {
            return [weak, s](rt::Event&) {
                if (auto self = weak.lock()) {
                    self->setScaleX(s);
                    self->setScaleY(s);
                }
            };
        };
        addEventListener(rt::EventType::PointerDown, kKey, scaleTo(kPressedScale));
        addEventListener(rt::EventType::PointerUp, kKey, scaleTo(1));
    }
    setVisible(shownOn(_kind, app ? platformKind(*app) : std::string()));
}

}  // namespace app
