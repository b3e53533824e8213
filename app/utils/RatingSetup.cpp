#include "app/utils/RatingSetup.h"

#include <exception>

#include "app/Session.h"
#include "app/ui/ParentGate.h"

namespace app {

namespace {

platform::Rating& ratingService(const Session& session) {
    platform::Rating* rating = session.services.rating;
    if (!rating) throw platform::ServiceError("no rating service on this host");
    return *rating;
}

void logTo(platform::Log* log, const std::string& line) {
    if (log) log->line(line);
}

// The handlers hold only the host's services, which the host keeps for the rest of the run.
void listenForId(platform::Rating& rating, platform::Log* log) {
    platform::Rating* service = &rating;
    rating.onIdRetrieved([log, service](const std::string& id) {
        logTo(log, id);
        try {
            service->setApplicationId(id, platform::AppIdKind::None);
        } catch (const std::exception&) {
            // The id event has no log line of its own; the prompt simply keeps the id it had.
        }
    });
    rating.onIdError([log](const std::string& code, const std::string& text) {
        logTo(log, "error: [" + code + "] " + text);
    });
}

}  // namespace

void setUpRating(Session& session) {
    const Constants& settings = session.constants;
    try {
        platform::Rating& rating = ratingService(session);
        platform::InstallerStore store = rating.installerStore();
        listenForId(rating, session.services.log);
        switch (store) {
            case platform::InstallerStore::AppStore:
                rating.setApplicationId(settings.APPID, platform::AppIdKind::IOS);
                break;
            case platform::InstallerStore::GooglePlay:
            case platform::InstallerStore::Amazon:
                rating.setApplicationId(settings.ANDROID_ID, platform::AppIdKind::Android);
                break;
            case platform::InstallerStore::Other:
                rating.retrieveApplicationId();
                break;
        }
        // A prompt the service brings up on its own leads to the store as well, so it waits
        // for a grown-up like the "rate" button does.
        // The main timeline takes this back as it goes (see ~Lectern), so the session the
        // gate asks on is alive whenever the service calls it.
        rating.setPromptGate(
            [&session](std::function<void()> show, std::function<void()> declined) {
                ParentGate::ask(session, "the rating prompt", std::move(show), std::move(declined));
            });
        rating.setLaunchesUntilPrompt(kLaunchesUntilPrompt);
        rating.setDaysUntilReminding(kDaysUntilReminding);
        rating.applicationLaunched();
    } catch (const std::exception& e) {
        session.log(std::string("ERROR 2::") + e.what());
    }
}

void offerDuePrompt(const Session& session) {
    try {
        ratingService(session).grownUpPresent();
    } catch (const std::exception& e) {
        session.log(std::string("ERROR offerDuePrompt::") + e.what());
    }
}

void showRateUs(const Session& session) {
    try {
        platform::Rating& rating = ratingService(session);
        if (rating.isSupported()) rating.showRatingDialog();
    } catch (const std::exception& e) {
        session.log(std::string("ERROR showRateUs::") + e.what());
    }
}

}  // namespace app
