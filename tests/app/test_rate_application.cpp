/*
 * Checks how start-up sets up the rating service for the store that installed the app, and what a
 * request to rate does with and without that service. Each test starts a headless app whose
 * configuration is changed before start-up, then reads the service's state, the log and the
 * recorded external events. The log and the events are taken out as they are read, so each reading
 * covers only what happened since the one before.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "app/Constants.h"
#include "app/utils/RatingSetup.h"
#include "test_credits_support.h"

namespace app::testing::credits {
namespace {

using platform::AppIdKind;
using platform::InstallerStore;

// One installer store with the id, the kind of id and the log lines that start-up should leave for
// it.
struct RatingCase {
    const char* name;
    std::optional<InstallerStore> store;
    std::string retrieve;    // the rating.retrieve answer, or empty for the default
    std::string expectedId;  // "APPID", "ANDROID_ID" or a literal id
    AppIdKind expectedKind;
    std::vector<std::string> expectedLog;
};

class RatingSetUp : public ::testing::TestWithParam<RatingCase> {};

// Takes the log by value, since it erases from its own copy and returns the rest in order.
std::vector<std::string> ratingLines(std::vector<std::string> log) {
    // Only lines of the rating set-up's own formats, and bare ids.
    std::erase_if(log, [](const std::string& l) {
        // Each rfind from position 0 tests for a prefix, and a line goes only if it has none of
        // the three. "com.example.found" stays as a bare id; an id that began otherwise would be
        // dropped.
        return l.rfind("ERROR", 0) != 0 && l.rfind("error: [", 0) != 0 && l.rfind("com.", 0) != 0;
    });
    return log;
}

TEST_P(RatingSetUp, EachInstallerStoreTakesItsBranch) {
    const RatingCase& c = GetParam();
    AppHarness app(fixture(), [&](platform::HeadlessConfig& config) {
        config.ratingStore = c.store;
        std::string error;
        if (!c.retrieve.empty()) {
            ASSERT_TRUE(config.apply("rating.retrieve", c.retrieve, error));
        }
    });
    auto& rating = app.host().rating();
    // The two names stand for constants that can be read only once the app is built; other text is
    // the id itself, and the empty text of OtherFailed means that no id was set.
    std::string id = c.expectedId == "APPID"        ? app.session().constants.APPID
                     : c.expectedId == "ANDROID_ID" ? app.session().constants.ANDROID_ID
                                                    : c.expectedId;
    EXPECT_EQ(rating.applicationId(), id);
    EXPECT_EQ(rating.applicationIdKind(), c.expectedKind);
    EXPECT_EQ(rating.launchesUntilPrompt(), 5);
    EXPECT_EQ(rating.daysUntilReminding(), 7);
    // Start-up itself has counted this run as the first launch.
    EXPECT_EQ(rating.launches(), 1);
    EXPECT_EQ(ratingLines(app.takeLog()), c.expectedLog);
}

// The two Other cases ask for the id at run time: an "ok:" answer gives an id that is set and
// logged, while "error:42:no store here" sets none and logs the code in brackets. The case names
// become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Stores, RatingSetUp,
    ::testing::Values(
        RatingCase{"AppStore", InstallerStore::AppStore, "", "APPID", AppIdKind::IOS, {}},
        RatingCase{
            "GooglePlay", InstallerStore::GooglePlay, "", "ANDROID_ID", AppIdKind::Android, {}},
        RatingCase{"Amazon", InstallerStore::Amazon, "", "ANDROID_ID", AppIdKind::Android, {}},
        RatingCase{"OtherRetrieved",
                   InstallerStore::Other,
                   "ok:com.example.found",
                   "com.example.found",
                   AppIdKind::None,
                   {"com.example.found"}},
        RatingCase{"OtherFailed",
                   InstallerStore::Other,
                   "error:42:no store here",
                   "",
                   AppIdKind::None,
                   {"error: [42] no store here"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RatingMissing, StartUpLogsAndGoesOnAndRateLogsItsOwnLine) {
    AppHarness app(fixture(), [](platform::HeadlessConfig& c) { c.ratingSupported = false; });
    // Taking the log here also empties it, so the check after showRateUs sees that call's line
    // alone.
    auto log = ratingLines(app.takeLog());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "ERROR 2::rating service not available on this device");
    // Start-up went on: the reader still opens.
    openWiredReader(app);
    EXPECT_EQ(app.lectern()->currentFrameLabel(), "main");

    showRateUs(app.session());
    log = ratingLines(app.takeLog());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "ERROR showRateUs::rating service not available on this device");
    EXPECT_TRUE(opened(app).empty());
}

TEST(RatingOnRequest, ShowsTheDialog) {
    AppHarness app(fixture());
    // Clears what start-up may have recorded, so the single event below belongs to the request.
    opened(app);
    showRateUs(app.session());
    auto events = opened(app);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, platform::ExternalEvent::Kind::Rate);
    EXPECT_TRUE(ratingLines(app.takeLog()).empty());
}

}  // namespace
}  // namespace app::testing::credits
