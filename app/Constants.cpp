/*
 * Fills the app's settings from one block of literals and builds both store page addresses from
 * the ids. The fields start with their general values; for iOS the switch then overwrites some of
 * them, so callers read the same field names on either platform. Lectern's constructor passes the
 * device's platform kind, or an empty string without a device, which keeps the defaults.
 */
#include "app/Constants.h"

namespace app {

namespace {

// The maker's own identities and pages, kept together so that a release for another maker or
// another store listing changes this block only.
const char* const kAndroidId = "com.ostrelvane.tarsilo.arabicenglish";
const char* const kAppId = "1493027781";
const char* const kEmail = "feedback@ostrelvane.com";
const char* const kFacebookApps = "https://www.facebook.com/ostrelvane/app/";
const char* const kMoreAppsAndroid = "https://bit.ly/ostrelvane-android";
const char* const kMoreAppsIos = "https://www.ostrelvane.com/iphone-apps";
const char* const kMoreAppsSecond = "https://bit.ly/ostrelvane-more";
const char* const kVideoService = "https://www.youtube.com";
const char* const kVideoChannel = "UCq7Ostr3lVane4Tars1loAr";
const char* const kPaymentHost = "https://www.paypal.com";
const char* const kPaymentButton = "T4RS1L0DONATE";

const char* const kAppName = "Tarsilo Arabic-English";
const char* const kDescription =
    "Free Quran Lessons (Tarsilo) from Ostrel Vane. These lessons are compiled together for "
    "children to understand and learn the Arabic with proper pronunciation. Get it at ";
// Both store name fields take this value, so the switch leaves the name unchanged. The bookmarks
// and last page are kept under it.
const char* const kStoreName = "tarsilo_ar_en";

std::string androidStorePage() {
    return std::string("https://play.google.com/store/apps/details?id=") + kAndroidId;
}
std::string iosStorePage() { return std::string("https://apps.apple.com/app/id") + kAppId; }

}  // namespace

Constants::Constants()
    : strAppName(kAppName),
      strDescription(kDescription),
      ANDROID_ID(kAndroidId),
      APPID(kAppId),
      strApplicationURL(androidStorePage()),
      strApplicationURL_IOS(iosStorePage()),
      strEmail(kEmail),
      FB_APPS_URL(kFacebookApps),
      strMoreApps(kMoreAppsAndroid),
      strMoreApps_IOS(kMoreAppsIos),
      strMoreAppsMarlock(kMoreAppsSecond),
      SHARED_OBJ_NAME(kStoreName),
      SHARED_OBJ_NAME_IOS(kStoreName),
      VIDEO_SERVICE_URL(kVideoService),
      VIDEO_CHANNEL_ID(kVideoChannel),
      PAYMENT_HOST(kPaymentHost),
      PAYMENT_BUTTON_ID(kPaymentButton) {}

// Delegating first gives the iOS fields their values before the switch copies from them.
Constants::Constants(const std::string& platformKind) : Constants() {
    applyPlatformSwitch(platformKind);
}

void Constants::applyPlatformSwitch(const std::string& platformKind) {
    // The match is exact and case-sensitive: "ios" or an empty kind keeps the defaults.
    if (platformKind != "iOS") return;
    SHARED_OBJ_NAME = SHARED_OBJ_NAME_IOS;
    strMoreApps = strMoreApps_IOS;
    strApplicationURL = strApplicationURL_IOS;
    FB_APPS_URL = strMoreApps_IOS;
    // Must follow the change of strApplicationURL above, so that the iOS address is appended. Each
    // further call would append it again.
    strDescription += strApplicationURL;
}

}  // namespace app
