#include "app/utils/RateApplication.h"

#include <exception>

#include "app/Constants.h"
#include "app/ui/ParentGate.h"
#include "app/utils/DebugLog.h"
#include "platform/Services.h"

namespace app {

namespace {

platform::Rating& ratingService() {
    platform::Rating* rating = platform::services().rating;
    if (!rating) throw platform::ServiceError("no rating service on this host");
    return *rating;
}

void idRetrieved(const std::string& id) {
    debugLog(id);
    try {
        ratingService().setApplicationId(id, platform::AppIdKind::None);
    } catch (const std::exception&) {
        // The id event has no log line of its own; the prompt simply keeps the id it had.
    }
}

void idError(const std::string& code, const std::string& text) {
    debugLog("error: [" + code + "] " + text);
}

}  // namespace

RateApplication::RateApplication() : APPID(Constants::APPID), ANDROID_ID(Constants::ANDROID_ID) {
    try {
        platform::Rating& rating = ratingService();
        platform::InstallerStore store = rating.installerStore();
        // The handlers need nothing of this object, so the subscription alone keeps what the
        // events use alive for the rest of the run.
        rating.onIdRetrieved(idRetrieved);
        rating.onIdError(idError);
        switch (store) {
            case platform::InstallerStore::AppStore:
                rating.setApplicationId(APPID, platform::AppIdKind::IOS);
                break;
            case platform::InstallerStore::GooglePlay:
            case platform::InstallerStore::Amazon:
                rating.setApplicationId(ANDROID_ID, platform::AppIdKind::Android);
                break;
            case platform::InstallerStore::Other:
                rating.retrieveApplicationId();
                break;
        }
        // A prompt the service brings up on its own leads to the store as well, so it waits
        // for a grown-up like the "rate" button does.
        rating.setPromptGate([](std::function<void()> show, std::function<void()> declined) {
            ParentGate::ask("the rating prompt", std::move(show), std::move(declined));
        });
        rating.setLaunchesUntilPrompt(kLaunchesUntilPrompt);
        rating.setDaysUntilReminding(kDaysUntilReminding);
        rating.applicationLaunched();
    } catch (const std::exception& e) {
        debugLog(std::string("ERROR 2::") + e.what());
    }
}

void RateApplication::showRateUs() {
    try {
        platform::Rating& rating = ratingService();
        if (rating.isSupported()) rating.showRatingDialog();
    } catch (const std::exception& e) {
        debugLog(std::string("ERROR showRateUs::") + e.what());
    }
}

}  // namespace app
