#include "app/timeline/LinkClip.h"

#include "app/Constants.h"
#include "app/ui/ParentGate.h"
#include "platform/Services.h"

namespace app {

namespace {

constexpr const char* kKey = "LinkClip";

std::string platformKind() {
    platform::Device* device = platform::services().device;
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
    switch (_kind) {
        case Kind::IslamicApps:
            // Chosen at the tap: the store of the running platform.
            return platformKind() == "Android" ? Constants::strMoreApps
                                               : Constants::strMoreApps_IOS;
        case Kind::ParaApps:
            return Constants::strMoreAppsMarlock;
        case Kind::YouTube:
            return strURL;
        case Kind::Sprite211:
            break;
    }
    return {};
}

void LinkClip::firstFrame() {
    if (_kind == Kind::YouTube)
        strURL = Constants::VIDEO_SERVICE_URL + "/channel/" + Constants::VIDEO_CHANNEL_ID +
                 "?view_as=subscriber&sub_confirmation=1";
    std::weak_ptr<rt::Node> weak = weak_from_this();
    const char* control = controlName(_kind);
    if (rt::Node* node = *control ? childByName(control) : nullptr) {
        node->addEventListener(rt::EventType::Click, kKey, [weak](rt::Event&) {
            auto self = std::static_pointer_cast<LinkClip>(weak.lock());
            if (!self) return;
            ParentGate::ask(self->name(), [weak] {
                auto link = std::static_pointer_cast<LinkClip>(weak.lock());
                platform::Browser* browser = platform::services().browser;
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
    setVisible(shownOn(_kind, platformKind()));
}

}  // namespace app
