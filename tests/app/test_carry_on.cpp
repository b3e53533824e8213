// Going on where the child stopped: the start screen offers the page the reader showed last, on
// the primer's own bundle and a real store that outlives the app.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "app/BookmarkStore.h"
#include "platform/common/SqliteStore.h"
#include "platform/common/SqliteStoreService.h"
#include "test_shell_support.h"

namespace fs = std::filesystem;

namespace app::testing {
namespace {

class CarryOn : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!AppHarness::realBundleBuilt()) GTEST_SKIP() << "the primer's bundle is not built";
        _dir = fs::temp_directory_path() /
               ("lectern-carry-on-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_dir);
        fs::create_directories(_dir);
    }
    void TearDown() override {
        app.reset();
        fs::remove_all(_dir);
    }
    // A new process on the same data folder, on its start screen with its buttons wired.
    AppHarness& start() {
        app.reset();
        app = std::make_unique<AppHarness>(AppHarness::realBundle(),
                                           [this](auto& c) { c.dataDir = _dir.string(); });
        app->advance(kFrameMs + 420);
        return *app;
    }
    std::string file() const { return (_dir / "tarsilo_ar_en.sqlite").string(); }
    std::optional<std::string> onDisk(const char* key) const {
        return platform::SqliteStore::readFromDisk(file(), key);
    }
    void write(const char* key, const std::string& json) {
        platform::SqliteStoreService writer(_dir.string(), nullptr);
        auto s = writer.open("tarsilo_ar_en");
        s->set(key, json);
        ASSERT_TRUE(s->flush());
    }

    fs::path _dir;
    std::unique_ptr<AppHarness> app;
};

TEST_F(CarryOn, LeftOnAPageTheNextStartOffersItAndOpensTheReaderThere) {
    AppHarness& first = start();
    EXPECT_FALSE(first.shown("btnCarryOn"));  // a fresh store
    openWiredReader(first);
    goToPage(first, 9);
    goToPage(first, 14);
    first.advance(100);
    EXPECT_EQ(onDisk(BookmarkStore::kLastPageKey), "14");

    AppHarness& a = start();
    ASSERT_TRUE(a.shown("btnCarryOn"));
    EXPECT_EQ(text(a, "btnCarryOn.txtCarryOn"), "Carry on at page 14");
    a.click("btnCarryOn");
    EXPECT_EQ(a.state().mainLabel, "main");
    EXPECT_EQ(page(a), 14);
    EXPECT_EQ(text(a, "txtPage"), "14");
    EXPECT_TRUE(visible(a, "btnPrev"));
    // The bookmark marker speaks of page 14: marking it marks page 14.
    a.advance(720);
    a.click("mcCon.mcBookMe.mcBookMark");
    EXPECT_TRUE(a.session().bookmarks.flag(14));
    EXPECT_EQ(text(a, "txtPage"), "14");

    // Play still starts at the index, and the way back through it keeps the page offered.
    a.click("btnBack");
    a.click("btnBack");
    EXPECT_EQ(a.state().mainLabel, "play");
    EXPECT_EQ(onDisk(BookmarkStore::kLastPageKey), "14");
    AppHarness& b = start();
    EXPECT_TRUE(b.shown("btnCarryOn"));
    b.click("btnPlay");
    EXPECT_EQ(page(b), 1);
}

// Every way back to the start screen passes the index; none of them forgets the lesson.
TEST_F(CarryOn, EveryWayBackOffersTheLessonReadLast) {
    const struct {
        const char* way;
        std::function<void(AppHarness&)> back;
    } ways[] = {
        {"back arrow", [](AppHarness& a) { a.click("btnBack"); }},
        {"back key", [](AppHarness& a) { a.namedKey("back"); }},
        {"escape", [](AppHarness& a) { a.namedKey("escape"); }},
        {"home, then back",
         [](AppHarness& a) { a.namedKey(a.clip("mcCon")->currentFrame() > 1 ? "home" : "back"); }},
    };
    int lesson = 5;
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        AppHarness& a = start();
        openWiredReader(a);
        goToPage(a, lesson);
        a.advance(400);
        for (int step = 0; step < 2; ++step) {
            w.back(a);
            a.advance(400);
        }
        ASSERT_EQ(a.state().mainLabel, "play");
        a.advance(kFrameMs + 420);
        ASSERT_TRUE(a.shown("btnCarryOn"));
        EXPECT_EQ(text(a, "btnCarryOn.txtCarryOn"), "Carry on at page " + std::to_string(lesson));
        // The diagnostic panel, shown, neither hides the button nor takes its tap.
        a.click("btnBlank");
        ASSERT_TRUE(a.shown("txtStatus"));
        const rt::Rect panel = a.node("txtStatus")->stageBounds();
        const rt::Rect button = a.node("btnCarryOn")->stageBounds();
        EXPECT_TRUE(panel.y >= button.y + button.h || button.y >= panel.y + panel.h);
        a.click("btnCarryOn");
        EXPECT_EQ(a.state().mainLabel, "main");
        EXPECT_EQ(page(a), lesson);
        lesson += 7;
    }
}

TEST_F(CarryOn, CarryOnIsDeadUntilPlayIsWired) {
    start();
    openWiredReader(*app);
    goToPage(*app, 30);
    app.reset();
    app = std::make_unique<AppHarness>(AppHarness::realBundle(),
                                       [this](auto& c) { c.dataDir = _dir.string(); });
    app->advance(kFrameMs + 390);
    app->click("btnCarryOn");
    EXPECT_EQ(app->state().mainLabel, "play");
    app->advance(20);
    app->click("btnCarryOn");
    EXPECT_EQ(page(*app), 30);
}

// A stored page that is not a page of the book counts as absent and costs no bookmark.
TEST_F(CarryOn, OddStoredPageShowsNoButtonAndKeepsTheBookmarks) {
    std::string flags = "[false";
    for (int k = 1; k <= 75; ++k) flags += k == 5 || k == 75 ? ",true" : ",false";
    flags += "]";
    for (const char* odd :
         {"0", "1", "76", "999", "-3", "14.5", "\"x\"", "\"14\"", "[14]", "null", "{", "1e300"}) {
        SCOPED_TRACE(odd);
        write(BookmarkStore::kKey, flags);
        write(BookmarkStore::kLastPageKey, odd);
        AppHarness& a = start();
        EXPECT_FALSE(a.shown("btnCarryOn"));
        a.tapAt(375, 1264);  // where the button would stand: a hidden button takes no tap
        EXPECT_EQ(a.state().mainLabel, "play");
        a.click("btnPlay");
        EXPECT_EQ(page(a), 1);
        goToPage(a, 2);  // the first page with the bookmark control, which loads the flags
        EXPECT_TRUE(a.session().bookmarks.flag(5));
        EXPECT_TRUE(a.session().bookmarks.flag(75));
        EXPECT_EQ(onDisk(BookmarkStore::kKey), flags);
    }
}

// One write per page change, however often the page is refreshed; a failed write is tried again
// on the next change, and the flags on disk stay as the last bookmark save left them.
TEST_F(CarryOn, WritesOncePerPageAndRetriesAfterAFailedWrite) {
    AppHarness& a = start();
    openWiredReader(a);
    goToPage(a, 3);
    EXPECT_EQ(onDisk(BookmarkStore::kLastPageKey), "3");
    auto flagsBefore = onDisk(BookmarkStore::kKey);
    ASSERT_TRUE(flagsBefore);

    // Written behind the app's back: refreshes of the same page do not write it over.
    write(BookmarkStore::kLastPageKey, "7");
    a.frames(30);
    a.lectern()->refreshPage();
    EXPECT_EQ(onDisk(BookmarkStore::kLastPageKey), "7");

    a.host().store().setFailWrites(true);
    goToPage(a, 4);
    EXPECT_EQ(onDisk(BookmarkStore::kLastPageKey), "7");
    EXPECT_EQ(page(a), 4);
    a.host().store().setFailWrites(false);
    a.lectern()->refreshPage();  // the same page, yet not written yet
    EXPECT_EQ(onDisk(BookmarkStore::kLastPageKey), "4");
    goToPage(a, 5);
    EXPECT_EQ(onDisk(BookmarkStore::kLastPageKey), "5");
    EXPECT_EQ(onDisk(BookmarkStore::kKey), flagsBefore);
}

}  // namespace
}  // namespace app::testing
