// Two apps in one process, side by side: each has its own session, so neither sees the other's
// bookmarks, page, settings or main timeline, and one can end while the other goes on.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/BookmarkStore.h"
#include "app/Session.h"
#include "platform/common/SqliteStore.h"
#include "tests/app/AppHarness.h"

namespace app::testing {
namespace {

constexpr const char* kMarker = "mcCon.mcBookMe.mcBookMark";
// The fixture's marker runs five frames from one label to the other.
constexpr int kSettle = 7;

// An app on the bookmarks fixture for a platform kind, showing its first frame.
std::unique_ptr<AppHarness> startOn(const std::string& kind) {
    auto app =
        std::make_unique<AppHarness>(AppHarness::fixture("bookmarks"),
                                     [&](platform::HeadlessConfig& c) { c.platformKind = kind; });
    app->frames(1);
    return app;
}

void bookmark(AppHarness& app, int page) {
    app.clip("mcCon")->gotoAndStop(page);
    app.lectern()->refreshPage();
    app.frames(kSettle);
    app.advance(TapGuard::kGuardMs);
    ASSERT_EQ(app.clip(kMarker)->currentFrameLabel(), "gray") << "page " << page;
    app.click(kMarker);
    app.frames(kSettle);
}

std::vector<int> flagged(const AppHarness& app) {
    std::vector<int> pages;
    const BookmarkStore& store = app.session().bookmarks;
    for (int k = 1; k <= store.pageCount(); ++k)
        if (store.flag(k)) pages.push_back(k);
    return pages;
}

std::optional<std::string> onDisk(const AppHarness& app, const char* key) {
    return platform::SqliteStore::readFromDisk(app.dataDir() + "/tarsilo_ar_en.sqlite", key);
}

TEST(Session, TwoAppsSideBySideShareNothing) {
    auto ios = startOn("iOS");
    auto android = startOn("Android");
    Session& a = ios->session();
    Session& b = android->session();
    ASSERT_NE(&a, &b);
    EXPECT_EQ(a.getInstance(), ios->stage().root());
    EXPECT_EQ(b.getInstance(), android->stage().root());
    EXPECT_NE(a.getInstance(), b.getInstance());

    // Each app's settings carry its own platform's switch, whichever was made last.
    EXPECT_EQ(a.constants.strApplicationURL, a.constants.strApplicationURL_IOS);
    EXPECT_NE(b.constants.strApplicationURL, b.constants.strApplicationURL_IOS);
    EXPECT_NE(a.constants.strDescription, b.constants.strDescription);

    // Taps in turn, on one app and then the other.
    bookmark(*ios, 3);
    bookmark(*android, 5);
    bookmark(*ios, 8);
    EXPECT_EQ(flagged(*ios), (std::vector<int>{3, 8}));
    EXPECT_EQ(flagged(*android), (std::vector<int>{5}));
    EXPECT_NE(a.bookmarks.flags(), b.bookmarks.flags());
    EXPECT_NE(a.bookmarks.store(), b.bookmarks.store());
    EXPECT_EQ(ios->state().page, 8);
    EXPECT_EQ(android->state().page, 5);
    EXPECT_EQ(ios->clip(kMarker)->currentFrameLabel(), "red");
    EXPECT_EQ(android->clip(kMarker)->currentFrameLabel(), "red");

    // Each store file holds its own app's flags and last page.
    auto stored = [](const AppHarness& app) {
        auto text = onDisk(app, BookmarkStore::kKey);
        return text ? BookmarkStore::decode(*text) : std::nullopt;
    };
    ASSERT_TRUE(stored(*ios));
    ASSERT_TRUE(stored(*android));
    EXPECT_EQ(*stored(*ios), *a.bookmarks.flags());
    EXPECT_EQ(*stored(*android), *b.bookmarks.flags());
    EXPECT_EQ(onDisk(*ios, BookmarkStore::kLastPageKey), "8");
    EXPECT_EQ(onDisk(*android, BookmarkStore::kLastPageKey), "5");

    // What one app's code sets stays in that app.
    a.sound.looping = false;
    a.sound.segment = "_4";
    EXPECT_TRUE(android->state().LOOPING);
    EXPECT_EQ(android->state().FRAME_STR, "_1");
    EXPECT_FALSE(ios->state().LOOPING);

    // One app ends; the other goes on with its own state and services.
    ios.reset();
    bookmark(*android, 6);
    EXPECT_EQ(flagged(*android), (std::vector<int>{5, 6}));
    EXPECT_EQ(*stored(*android), *b.bookmarks.flags());
    EXPECT_EQ(android->state().page, 6);
}

}  // namespace
}  // namespace app::testing
