/*
 * Drives the bookmark control of a headless app through taps, keys and swipes, and compares what
 * it shows with what it stores. Each test turns the page clip to a page, acts on the marker, the
 * window's buttons or a row, and then reads up to three results: the marker's label, the rows in
 * the list and the flags in the store file. Flags, rows and buttons are checked right after a tap,
 * but the marker animates between "gray" and "red", so its label is read only after enough frames
 * have run. The fixture owns the data folder, so an app can be restarted on the store that the one
 * before it left.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "app/BookmarkStore.h"
#include "app/timeline/BookmarkControl.h"
#include "app/timeline/BookmarkRow.h"
#include "app/ui/TapGuard.h"
#include "platform/common/SqliteStore.h"
#include "runtime/KineticScroller.h"
#include "runtime/TextField.h"
#include "tests/app/AppHarness.h"

namespace fs = std::filesystem;
using app::BookmarkStore;
using app::testing::AppHarness;

namespace {

constexpr const char* kMarker = "mcCon.mcBookMe.mcBookMark";
constexpr const char* kWindow = "mcCon.mcBookMe.mcWinBookList";
constexpr const char* kList = "mcCon.mcBookMe.mcWinBookList.mcCon";
constexpr const char* kAdd = "mcCon.mcBookMe.mcWinBookList.btnAddBookMark";
constexpr const char* kRemove = "mcCon.mcBookMe.mcWinBookList.btnRemoveBookmark";
// The fixture's marker runs five frames from one label to the other; its rows are 90 high.
constexpr int kMarkerRun = 5;
constexpr double kRowHeight = 90;

// What a test compares of one list row. Equality is exact, also for y, which works because the
// expected positions are whole numbers.
struct Row {
    int num;
    std::string text;
    double y;
    bool operator==(const Row&) const = default;
};

// Lets gtest print a row as, for example, {3, "3", 162} when a comparison fails.
std::ostream& operator<<(std::ostream& o, const Row& r) {
    return o << "{" << r.num << ", \"" << r.text << "\", " << r.y << "}";
}

class BookmarkControlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        _dataDir = fs::temp_directory_path() /
                   ("lectern-bookmark-ui-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_dataDir);
        fs::create_directories(_dataDir);
        start();
    }
    void TearDown() override {
        // The app goes first, so that nothing still uses the store file when its folder is
        // removed.
        _app.reset();
        fs::remove_all(_dataDir);
    }
    // Starts the app (again) on the same data folder, showing the first frame after set-up.
    void start(const std::function<void(platform::HeadlessConfig&)>& tweak = {}) {
        // Without this reset the old app would live until the assignment below, and both would be
        // on the same store while the new one starts.
        _app.reset();
        _app = std::make_unique<AppHarness>(AppHarness::fixture("bookmarks"),
                                            [this, tweak](platform::HeadlessConfig& c) {
                                                // Replaces the folder the harness made for itself.
                                                // The harness removes only its own folder when it
                                                // ends, so this one outlasts a restart. The test's
                                                // tweak runs last and can still change any setting.
                                                c.dataDir = _dataDir.string();
                                                if (tweak) tweak(c);
                                            });
        _app->frames(1);
    }
    AppHarness& app() { return *_app; }
    rt::Clip* pages() { return app().clip("mcCon"); }
    rt::Clip* marker() { return app().clip(kMarker); }
    // Gives an empty string while the marker is between its two labels; the tests use that to tell
    // that it is moving.
    std::string markerLabel() { return marker()->currentFrameLabel(); }
    app::BookmarkControl* control() { return app().at<app::BookmarkControl>("mcCon.mcBookMe"); }
    // Seven frames: one for the per-frame check to notice a page change, five for the marker's
    // run, and one to spare.
    void settle() { app().frames(kMarkerRun + 2); }
    void turnTo(int page) {
        pages()->gotoAndStop(page);
        settle();
    }
    // Needs a page without a bookmark, since a tap on a red marker would take the bookmark away. A
    // failed assertion here leaves only this helper; the calling test goes on.
    void bookmark(int page) {
        turnTo(page);
        ASSERT_EQ(markerLabel(), "gray");
        app().click(kMarker);
        settle();
    }
    void openWindow() {
        // Clicks only when the window is hidden, so a test may call this with the window already
        // open.
        if (!app().shown(kWindow)) app().click("mcCon.mcBookMe.btnBookmarks");
        ASSERT_TRUE(app().shown(kWindow));
    }
    // Reads the rows in child order, which is also how rowPath counts them. Children that are not
    // rows are skipped, and a row without its text field gives "?", so that it fails the
    // comparison instead of crashing.
    std::vector<Row> rows() {
        std::vector<Row> out;
        for (auto& node : app().clip(kList)->children()) {
            auto* row = dynamic_cast<app::BookmarkRow*>(node.get());
            if (!row) continue;
            auto* text = row->child<rt::TextField>("txtPageNumber");
            out.push_back({row->page, text ? text->text() : "?", row->y()});
        }
        return out;
    }
    // The index is the row's place in the list from 0, not its page: with pages 2 and 5
    // bookmarked, page 5 is "#1", and becomes "#0" once page 2 is deleted.
    std::string rowPath(int index, const char* button) {
        return std::string(kList) + ".#" + std::to_string(index) + "." + button;
    }
    // Reads the file, not the app's memory. A missing or undecodable value gives an empty vector,
    // which is not equal to only({}) with its 21 false flags, so a comparison with only({}) also
    // proves that flags were written.
    std::vector<bool> onDisk() {
        auto text = platform::SqliteStore::readFromDisk(
            (_dataDir / "tarsilo_ar_en.sqlite").string(), BookmarkStore::kKey);
        auto flags = text ? BookmarkStore::decode(*text) : std::nullopt;
        return flags ? *flags : std::vector<bool>();
    }
    static std::vector<bool> only(const std::vector<int>& pages) {
        // Pages run from 1 to 20 and index the flags directly; entry 0 belongs to no page.
        std::vector<bool> flags(21, false);
        for (int p : pages) flags[static_cast<size_t>(p)] = true;
        return flags;
    }

    fs::path _dataDir;
    std::unique_ptr<AppHarness> _app;
};

TEST_F(BookmarkControlTest, SetUpStoresTheFlagsAndShowsTheWindowHiddenAndCaptionsInEnglish) {
    EXPECT_EQ(onDisk(), only({}));
    EXPECT_FALSE(app().shown(kWindow));
    EXPECT_EQ(markerLabel(), "gray");
    for (const char* caption : {"topBorder", "lblThisPage"}) {
        rt::Clip* c = app().clip(std::string(kWindow) + "." + caption);
        ASSERT_TRUE(c) << caption;
        EXPECT_EQ(c->currentFrameLabel(), "en") << caption;
        EXPECT_FALSE(c->isPlaying()) << caption;
    }
    app().click("mcCon.mcBookMe.btnBookmarks");
    EXPECT_TRUE(app().shown(kWindow));
    EXPECT_TRUE(rows().empty());
    app().click("mcCon.mcBookMe.mcWinBookList.btnCloseBookMarkWin");
    EXPECT_FALSE(app().shown(kWindow));
}

TEST_F(BookmarkControlTest, MarkerTapBookmarksThePageAndASecondTapTakesItBack) {
    turnTo(3);
    openWindow();
    app().click(kMarker);
    // Read before any frame has run: the tap itself must save, not the end of the marker's run.
    EXPECT_EQ(onDisk(), only({3}));
    EXPECT_EQ(rows(), (std::vector<Row>{{3, "3", 162}}));
    EXPECT_TRUE(app().shown(kRemove));
    EXPECT_FALSE(app().shown(kAdd));
    settle();
    EXPECT_EQ(markerLabel(), "red");

    app().click(kMarker);
    EXPECT_EQ(onDisk(), only({}));
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(app().shown(kAdd));
    EXPECT_FALSE(app().shown(kRemove));
    settle();
    EXPECT_EQ(markerLabel(), "gray");
}

// The marker's label decides what a tap does; the flag only decides where the marker goes when
// the page changes.
TEST_F(BookmarkControlTest, TapFollowsTheMarkersLabelNotTheFlag) {
    turnTo(4);
    // The flag changes behind the standing gray marker: a tap still means "bookmark".
    app().session().bookmarks.setFlag(4, true);
    app().click(kMarker);
    settle();
    EXPECT_EQ(markerLabel(), "red");
    EXPECT_EQ(onDisk(), only({4}));

    // While the marker moves, neither the marker nor the add button changes a flag.
    app().click(kMarker);
    // One frame into a run of five, the marker has left "red" and not yet reached "gray".
    app().frames(1);
    ASSERT_EQ(markerLabel(), "");
    openWindow();
    EXPECT_TRUE(app().shown(kAdd));
    app().click(kAdd);
    EXPECT_EQ(onDisk(), only({}));
    EXPECT_TRUE(app().shown(kAdd));
    EXPECT_FALSE(app().shown(kRemove));
    app().click(kMarker);
    settle();
    EXPECT_EQ(markerLabel(), "gray");
    EXPECT_FALSE(app().session().bookmarks.flag(4));
}

TEST_F(BookmarkControlTest, AfterFastTurnsTheStandingMarkerShowsTheCurrentPagesFlag) {
    // A page to turn to and the frames to run before the next turn. One to three frames are fewer
    // than the marker's five, so the next turn comes while it is still moving.
    struct Turn {
        int page;
        int framesAfter;
    };
    struct Case {
        std::vector<int> flagged;
        std::vector<Turn> turns;
    } cases[] = {
        {{14}, {{14, 1}, {15, 0}}},
        {{14}, {{14, 2}, {15, 0}}},
        {{14}, {{14, 3}, {15, 0}}},
        {{15}, {{15, 1}, {16, 0}}},
        {{14, 16}, {{14, 2}, {15, 2}, {16, 0}}},
        {{14}, {{14, 1}, {15, 1}, {14, 0}}},
        {{}, {{14, 1}, {15, 1}, {16, 0}}},
    };
    for (const Case& c : cases) {
        start();
        for (int p : c.flagged) app().session().bookmarks.setFlag(p, true);
        turnTo(13);
        ASSERT_EQ(markerLabel(), "gray");
        std::string trace;
        for (const Turn& t : c.turns) {
            // Not turnTo, which would let the marker settle between the turns.
            pages()->gotoAndStop(t.page);
            app().frames(t.framesAfter);
            trace += " " + std::to_string(t.page) + "+" + std::to_string(t.framesAfter);
        }
        // Fifteen frames leave time to finish a run under way and make another one back.
        app().frames(3 * kMarkerRun);
        int last = c.turns.back().page;
        // In the first case the marker sets off for page 14's "red", but the reader ends on page
        // 15, which has no flag, so it must come to rest on "gray".
        EXPECT_EQ(markerLabel(), app().session().bookmarks.flag(last) ? "red" : "gray") << trace;
        openWindow();
        EXPECT_EQ(app().shown(kAdd), !app().session().bookmarks.flag(last)) << trace;
    }
}

// The per-frame check brings the marker to the page shown one frame after a change. A tap (or
// the B key) that comes before that frame is for the page the reader shows, never the page
// checked last, nor entry 0 before the first check.
TEST_F(BookmarkControlTest, ATapBeforeTheNextFrameIsForThePageShown) {
    // In the second case the marker still stands red for page 3 when the key comes on page 4: page
    // 4 must gain a bookmark and page 3 keep its own. In the third it stands gray, yet the key
    // must remove page 4's bookmark.
    struct Case {
        std::vector<int> flagged;
        int from;  // the page the marker stood on; 0: the control made in the same frame
        int to;
        std::vector<int> after;
        const char* marker;
    } cases[] = {
        {{}, 3, 4, {4}, "red"},      {{3}, 3, 4, {3, 4}, "red"}, {{4}, 3, 4, {}, "gray"},
        {{3, 4}, 3, 4, {3}, "gray"}, {{}, 0, 1, {1}, "red"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " to " << c.to);
        _app.reset();
        fs::remove_all(_dataDir);
        fs::create_directories(_dataDir);
        // Made here and not by start(), which runs a frame: the case from 0 needs the key to come
        // before the first per-frame check.
        _app = std::make_unique<AppHarness>(
            AppHarness::fixture("bookmarks"),
            [this](platform::HeadlessConfig& config) { config.dataDir = _dataDir.string(); });
        for (int p : c.flagged) app().session().bookmarks.setFlag(p, true);
        if (c.from) turnTo(c.from);
        pages()->gotoAndStop(c.to);
        app().key('b');
        EXPECT_EQ(onDisk(), only(c.after));
        settle();
        EXPECT_EQ(markerLabel(), c.marker);
        // Checked again because the marker has run since the key, and its arrival must not change
        // a flag.
        EXPECT_EQ(onDisk(), only(c.after));
    }
}

TEST_F(BookmarkControlTest, DeletingTheCurrentPageWhileTheMarkerMovesEndsGray) {
    turnTo(5);
    app().click(kMarker);
    app().frames(1);
    ASSERT_EQ(markerLabel(), "");
    openWindow();
    ASSERT_EQ(rows(), (std::vector<Row>{{5, "5", 162}}));
    app().click(rowPath(0, "btnDeleteBook"));
    settle();
    // The deletion came during the run to "red", so there may be that run to finish and another
    // back to "gray"; one settle covers a single run.
    settle();
    EXPECT_EQ(markerLabel(), "gray");
    EXPECT_EQ(onDisk(), only({}));
    EXPECT_TRUE(app().shown(kAdd));
}

TEST_F(BookmarkControlTest, AddAndRemoveButtonsBookmarkTheCurrentPage) {
    turnTo(6);
    openWindow();
    app().click(kAdd);
    EXPECT_EQ(onDisk(), only({6}));
    EXPECT_TRUE(app().shown(kRemove));
    EXPECT_FALSE(app().shown(kAdd));
    settle();
    EXPECT_EQ(markerLabel(), "red");
    app().click(kRemove);
    EXPECT_EQ(onDisk(), only({}));
    EXPECT_TRUE(app().shown(kAdd));
    settle();
    EXPECT_EQ(markerLabel(), "gray");
}

TEST_F(BookmarkControlTest, RowsStandInPageOrderOneBelowTheOtherFrom162) {
    // Bookmarked out of order on purpose, so the rows below at 162, 252 and 342 show that the list
    // sorts by page.
    for (int page : {12, 2, 7}) bookmark(page);
    openWindow();
    EXPECT_EQ(rows(),
              (std::vector<Row>{
                  {2, "2", 162}, {7, "7", 162 + kRowHeight}, {12, "12", 162 + 2 * kRowHeight}}));
    // Rebuilt, not patched: showing the list again gives the same rows.
    app().click("mcCon.mcBookMe.btnBookmarks");
    app().click("mcCon.mcBookMe.btnBookmarks");
    // Rows added to the old ones instead of replacing them would make six.
    EXPECT_EQ(rows().size(), 3u);
}

TEST_F(BookmarkControlTest, DeletingAnotherPagesRowLeavesTheMarker) {
    bookmark(2);
    bookmark(5);
    openWindow();
    app().click(rowPath(0, "btnDeleteBook"));  // page 2, while page 5 shows
    EXPECT_EQ(onDisk(), only({5}));
    EXPECT_EQ(rows(), (std::vector<Row>{{5, "5", 162}}));
    EXPECT_TRUE(app().shown(kRemove));
    // One frame gives the per-frame check its chance to move the marker; page 5 is still
    // bookmarked, so it must stay where it is.
    app().frames(1);
    EXPECT_FALSE(marker()->isPlaying());
    EXPECT_EQ(markerLabel(), "red");

    // The row that moved up under the finger takes taps once the guard has passed.
    app().advance(app::TapGuard::kGuardMs);
    app().click(rowPath(0, "btnDeleteBook"));  // page 5 itself
    EXPECT_EQ(onDisk(), only({}));
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(app().shown(kAdd));
    settle();
    EXPECT_EQ(markerLabel(), "gray");
}

TEST_F(BookmarkControlTest, OpeningARowShowsItsPageAndTheMarkerFollowsOneFrameLater) {
    bookmark(9);
    turnTo(3);
    openWindow();
    app().click(rowPath(0, "btnOpen"));
    EXPECT_FALSE(app().shown(kWindow));
    EXPECT_EQ(pages()->currentFrame(), 9);
    EXPECT_EQ(app().at<rt::TextField>("txtPage")->text(), "09");
    // Still the label of page 3, because no frame has run since the page changed.
    EXPECT_EQ(markerLabel(), "gray");
    app().frames(1);
    EXPECT_TRUE(marker()->isPlaying());
    settle();
    EXPECT_EQ(markerLabel(), "red");
}

TEST_F(BookmarkControlTest, PageChangeClosesTheWindowAndTheMarkerFollowsTheNewPage) {
    bookmark(4);
    turnTo(3);
    openWindow();
    app().swipe(100, 1300, 400, 1300);  // to the right: the next page
    EXPECT_EQ(pages()->currentFrame(), 4);
    EXPECT_FALSE(app().shown(kWindow));
    settle();
    EXPECT_EQ(markerLabel(), "red");
}

// Page 20 uses the last of the 21 flags, the one that a count short by one would lose when saving
// or loading.
TEST_F(BookmarkControlTest, LastPageBookmarkSurvivesARestart) {
    bookmark(20);
    start();
    EXPECT_TRUE(app().session().bookmarks.flag(20));
    turnTo(20);
    EXPECT_EQ(markerLabel(), "red");
    openWindow();
    EXPECT_EQ(rows(), (std::vector<Row>{{20, "20", 162}}));
    app().click(rowPath(0, "btnOpen"));
    EXPECT_EQ(pages()->currentFrame(), 20);
}

TEST_F(BookmarkControlTest, EveryPlatformKeepsBookmarksInTheSameStore) {
    for (const char* kind : {"Android", "iOS", "Linux"}) {
        SCOPED_TRACE(kind);
        _app.reset();
        fs::remove_all(_dataDir);
        fs::create_directories(_dataDir);
        // Each kind starts on an emptied folder, so onDisk, which looks for one fixed file name,
        // finds only what this kind wrote.
        start([kind](platform::HeadlessConfig& c) { c.platformKind = kind; });
        bookmark(3);
        EXPECT_EQ(onDisk(), only({3}));
        int stores = 0;
        for (auto& e : fs::directory_iterator(_dataDir))
            stores += e.path().extension() == ".sqlite";
        EXPECT_EQ(stores, 1);
    }
}

TEST_F(BookmarkControlTest, RefusedWritesLeaveTheBookmarkInMemoryAndTheAppGoingOn) {
    start([](platform::HeadlessConfig& c) { c.storeFailWrites = true; });
    // SetUp has already run an app that could write, so the file holds its flags; the refused
    // saves must leave exactly those.
    std::vector<bool> before = onDisk();
    bookmark(5);
    EXPECT_EQ(markerLabel(), "red");
    EXPECT_TRUE(app().session().bookmarks.flag(5));
    EXPECT_EQ(onDisk(), before);
    openWindow();
    EXPECT_EQ(rows(), (std::vector<Row>{{5, "5", 162}}));
}

TEST_F(BookmarkControlTest, LongListScrollsToItsLastRow) {
    for (int page = 1; page <= 20; ++page) app().session().bookmarks.setFlag(page, true);
    openWindow();
    rt::Clip* list = app().clip(kList);
    ASSERT_EQ(rows().size(), 20u);
    // Swipes inside the list's 640-unit view, which begins with the first row (the window
    // stands at y = 200 on the display).
    for (int i = 0; i < 4; ++i) {
        // The view covers 362 to 1002 on the display (200 + 162, then 640 more), so both ends of
        // the swipe lie inside it. Four drags of 540 make 2160, more than the 1160 by which 20
        // rows of 90 exceed the view.
        app().swipe(250, 940, 250, 400);
        // About a second of virtual time, for the list to come to rest before the next swipe.
        app().frames(60);
    }
    // At the end of its range the last row's bottom meets the bottom of the view.
    rt::Rect last = list->childAt(19)->boundsInParent();
    // The last row ends at 162 + 20 * 90 = 1962 within the list, so the list itself must stand at
    // about -1160.
    EXPECT_NEAR(list->y() + last.y + last.h, 162 + 640, 0.5);
    for (int i = 0; i < 4; ++i) {
        app().swipe(250, 400, 250, 940);
        app().frames(60);
    }
    // Back at the start of its range, with the first row at 162 again.
    EXPECT_NEAR(list->y(), 0, 0.5);
}

}  // namespace
