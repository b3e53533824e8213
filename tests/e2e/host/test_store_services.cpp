/*
 * Builds StoreServices once for each phone store and checks that it keeps only that store's kind
 * of id, reports rating and sharing as unsupported, and answers calls to them by throwing or by
 * logging.
 */
#include <gtest/gtest.h>

#include "Fakes.h"
#include "platform/sdl/StoreServices.h"

// A phone's services before its own language's side is written: the store it comes from, its
// id kept, and nothing the app would call reported as there.

namespace {

using platform::AppIdKind;
using platform::InstallerStore;

struct NoBrowser : platform::Browser {
    void open(const std::string&, const std::string&) override {}
};

TEST(StoreServices, KeepTheirStoresIdAndOfferNothingThePlatformLacks) {
    struct Case {
        InstallerStore store;
        AppIdKind own, other;
    };
    const Case cases[] = {{InstallerStore::GooglePlay, AppIdKind::Android, AppIdKind::IOS},
                          {InstallerStore::AppStore, AppIdKind::IOS, AppIdKind::Android}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.store));
        // Both are declared before services, which is handed them through the context, so they
        // outlive it.
        KeptLog log;
        NoBrowser browser;
        // The last member runs a task at once, inside the call that hands it over.
        platform::sdl::SdlServiceContext context{log, browser, "/data", "", [](auto f) { f(); }};
        platform::sdl::StoreServices services(context, c.store, c.own, "the glue");
        EXPECT_EQ(&services.rating(), static_cast<platform::Rating*>(&services));
        EXPECT_EQ(services.rating().installerStore(), c.store);
        EXPECT_FALSE(services.rating().isSupported());
        EXPECT_FALSE(services.share().isSupported());
        // An id of the other store's kind is dropped, so the kept id is still empty until the
        // matching kind arrives.
        services.rating().setApplicationId("other", c.other);
        EXPECT_EQ(services.applicationId(), "");
        services.rating().setApplicationId("own", c.own);
        EXPECT_EQ(services.applicationId(), "own");
        EXPECT_THROW(services.rating().showRatingDialog(), platform::ServiceError);
        EXPECT_THROW(services.share().composeMail({}), platform::ServiceError);
        services.share().share({});
        // The whole log is compared, so neither the dropped id nor the two calls that throw may
        // write a line; only share does.
        EXPECT_EQ(log.lines, std::vector<std::string>{"share: no share sheet without the glue"});
    }
}

}  // namespace
