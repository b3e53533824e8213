#pragma once
#include <string>

namespace app {

// The app's process-wide settings, read by name from anywhere. Each holds its default from
// process start; the one construction at start-up applies the platform switch, after which
// nothing writes them again.
class Constants {
  public:
    // Applies the platform switch for the platform kind the core service reports.
    Constants();
    // The switch itself, for the given platform kind ("Android", "iOS" or any other name).
    static void applyPlatformSwitch(const std::string& platformKind);
    // Puts every setting back to its default (a new app in the same process: tests).
    static void resetDefaults();

    static std::string strAppName;
    static std::string strDescription;
    static std::string ANDROID_ID;
    static std::string APPID;
    static std::string strApplicationURL;
    static std::string strApplicationURL_IOS;
    static std::string strEmail;
    static std::string FB_APPS_URL;
    static std::string strMoreApps;
    static std::string strMoreApps_IOS;
    static std::string strMoreAppsMarlock;
    static std::string SHARED_OBJ_NAME;
    static std::string SHARED_OBJ_NAME_IOS;

    // The maker's video channel: the service's address and the channel's id.
    static std::string VIDEO_SERVICE_URL;
    static std::string VIDEO_CHANNEL_ID;
    // The payment service's hosted donation form: its host and the maker's button id there.
    static std::string PAYMENT_HOST;
    static std::string PAYMENT_BUTTON_ID;
};

}  // namespace app
