#pragma once
#include <string>

namespace app {

// The app's settings, read by name. A new object holds the defaults; the one made at start-up
// (in Lectern's constructor) applies the platform switch, after which nothing writes them again.
class Constants {
  public:
    Constants();
    // The defaults with the switch for the given platform kind applied.
    explicit Constants(const std::string& platformKind);
    // The switch itself, for the given platform kind ("Android", "iOS" or any other name).
    void applyPlatformSwitch(const std::string& platformKind);

    std::string strAppName;
    std::string strDescription;
    std::string ANDROID_ID;
    std::string APPID;
    std::string strApplicationURL;
    std::string strApplicationURL_IOS;
    std::string strEmail;
    std::string FB_APPS_URL;
    std::string strMoreApps;
    std::string strMoreApps_IOS;
    std::string strMoreAppsMarlock;
    std::string SHARED_OBJ_NAME;
    std::string SHARED_OBJ_NAME_IOS;

    // The maker's video channel: the service's address and the channel's id.
    std::string VIDEO_SERVICE_URL;
    std::string VIDEO_CHANNEL_ID;
    // The payment service's hosted donation form: its host and the maker's button id there.
    std::string PAYMENT_HOST;
    std::string PAYMENT_BUTTON_ID;
};

}  // namespace app
