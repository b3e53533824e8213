// A bookmark deleted from the window can be brought back for a few seconds; the deletion and its
// undo each reach the disk at once: on the primer's own bundle, with the real store.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/BookmarkStore.h"
#include "app/timeline/BookmarkControl.h"
#include "platform/common/SqliteStore.h"
#include "test_shell_support.h"

namespace app::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kWindow = "mcCon.mcBookMe.mcWinBookList";
constexpr const char* kUndo = "mcCon.mcBookMe.mcWinBookList.mcUndo";
constexpr const char* kMarker = "mcCon.mcBookMe.mcBookMark";

class BookmarkUndo : public ::testing::Test {
  public:
    void SetUp() override {
        if (!AppHarness::realBundleBuilt()) GTEST_SKIP() << "the primer's bundle is not built";
        _dataDir = fs::temp_directory_path() /
                   ("lectern-undo-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_dataDir);
        fs::create_directories(_dataDir);
        start();
    }
    void TearDown() override {
        app.reset();
        fs::remove_all(_dataDir);
    }
    void start() {
        app.reset();
        app = std::make_unique<AppHarness>(
            AppHarness::realBundle(),
            [&](platform::HeadlessConfig& c) { c.dataDir = _dataDir.string(); });
        openWiredReader(*app);
    }
    void turnTo(int p) {
        app->clip("mcCon")->gotoAndStop(p);
        app->lectern()->refreshPage();
        app->frames(20);
    }
    void bookmark(int p) {
        turnTo(p);
        app->click(kMarker);
        app->frames(20);
    }
    void openWindow() { app->click("mcCon.mcBookMe.btnBookmarks"); }
    void deleteRow(int index) {
        app->click(std::string(kWindow) + ".mcCon.#" + std::to_string(index) + ".btnDeleteBook");
    }
    // What a kill now would leave behind.
    std::vector<int> onDisk() {
        auto text = platform::SqliteStore::readFromDisk(
            (_dataDir / "tarsilo_ar_en.sqlite").string(), BookmarkStore::kKey);
        auto flags = text ? BookmarkStore::decode(*text) : std::nullopt;
        std::vector<int> pages;
        if (flags)
            for (size_t k = 0; k < flags->size(); ++k)
                if ((*flags)[k]) pages.push_back(static_cast<int>(k));
        return pages;
    }
    std::vector<int> inMemory() {
        std::vector<int> pages;
        for (int k = 1; k <= app->session().bookmarks.pageCount(); ++k)
            if (app->session().bookmarks.flag(k)) pages.push_back(k);
        return pages;
    }

    fs::path _dataDir;
    std::unique_ptr<AppHarness> app;
};

TEST_F(BookmarkUndo, UndoBringsTheBookmarkBackAndWritesItBack) {
    bookmark(3);
    bookmark(9);
    bookmark(12);
    turnTo(9);
    openWindow();
    deleteRow(1);  // page 9, the page on show
    EXPECT_TRUE(app->shown(kUndo));
    EXPECT_EQ(text(*app, std::string(kUndo) + ".txtRemoved"), "Bookmark removed. Page 9.");
    EXPECT_EQ(inMemory(), (std::vector<int>{3, 12}));
    EXPECT_EQ(onDisk(), (std::vector<int>{3, 12}));
    app->frames(20);
    EXPECT_EQ(app->clip(kMarker)->currentFrameLabel(), "gray");
    // A bookmark made while the undo stands is saved at once too.
    app->click("mcCon.mcBookMe.mcWinBookList.btnAddBookMark");
    app->frames(20);
    EXPECT_EQ(onDisk(), (std::vector<int>{3, 9, 12}));
    app->click("mcCon.mcBookMe.mcWinBookList.btnRemoveBookmark");
    app->frames(20);
    EXPECT_EQ(onDisk(), (std::vector<int>{3, 12}));
    app->click(std::string(kUndo) + ".btnUndo");
    EXPECT_FALSE(app->shown(kUndo));
    EXPECT_EQ(inMemory(), (std::vector<int>{3, 9, 12}));
    EXPECT_EQ(app->clip(kMarker)->currentFrameLabel(), "red");
    EXPECT_EQ(onDisk(), (std::vector<int>{3, 9, 12}));
}

TEST_F(BookmarkUndo, TheDeletionIsKeptOnceTheUndoHasGoneOrTheWindowCloses) {
    struct Case {
        const char* how;
        std::function<void(BookmarkUndo&)> leave;
    };
    const Case cases[] = {{"the undo runs out",
                           [](BookmarkUndo& t) { t.app->advance(BookmarkControl::kUndoMs + 20); }},
                          {"the close button",
                           [](BookmarkUndo& t) {
                               t.app->click("mcCon.mcBookMe.mcWinBookList.btnCloseBookMarkWin");
                               t.app->frames(1);
                           }},
                          {"a page turn", [](BookmarkUndo& t) { t.turnTo(4); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        bookmark(5);
        turnTo(6);
        openWindow();
        deleteRow(0);
        app->advance(BookmarkControl::kUndoMs - 500);
        EXPECT_EQ(onDisk(), std::vector<int>{}) << "written while still undoable";
        c.leave(*this);
        EXPECT_EQ(onDisk(), std::vector<int>{});
        EXPECT_FALSE(app->shown(kUndo));
    }
    // And it stays gone after a restart.
    start();
    turnTo(2);
    EXPECT_EQ(inMemory(), std::vector<int>{});
}

// A long list shows that it scrolls: a bar beside the rows, which moves as the list does; a
// short one shows none. The window covers the page's ribbon and list button.
TEST_F(BookmarkUndo, TheWindowShowsThatItScrollsAndCoversTheRibbon) {
    const std::string bar = std::string(kWindow) + ".scrollBar";
    turnTo(20);
    for (int p : {3, 9}) app->session().bookmarks.setFlag(p, true);
    openWindow();
    app->advance(TapGuard::kGuardMs);
    EXPECT_FALSE(app->shown(bar));
    for (const char* covered : {kMarker, "mcCon.mcBookMe.btnBookmarks"}) {
        const rt::Rect r = app->node(covered)->stageBounds();
        rt::Node* hit = app->stage().hitTest(r.x + r.w / 2, r.y + r.h / 2);
        ASSERT_NE(hit, nullptr) << covered;
        EXPECT_EQ(hit->path().rfind(kWindow, 0), 0u)
            << covered << " shows through at " << hit->path();
    }
    app->namedKey("escape");
    app->advance(TapGuard::kGuardMs);

    for (int p = 2; p <= 40; p += 2) app->session().bookmarks.setFlag(p, true);
    openWindow();
    app->advance(TapGuard::kGuardMs);
    ASSERT_TRUE(app->shown(bar));
    const rt::Rect before = app->node(bar)->stageBounds();
    const rt::Rect rows = app->node(std::string(kWindow) + ".mcCon.#2")->stageBounds();
    app->wheel(rows.x + rows.w / 2, rows.y + rows.h / 2, -3);
    app->frames(2);
    EXPECT_GT(app->node(bar)->stageBounds().y, before.y);
}

// The process ends without closing anything, while the undo stands: what is on disk is what the
// next start finds, and it is what the child last saw.
TEST_F(BookmarkUndo, AKillWhileTheUndoStandsLosesNothingAndResurrectsNothing) {
    bookmark(7);
    bookmark(8);
    openWindow();
    deleteRow(0);
    EXPECT_EQ(onDisk(), (std::vector<int>{8}));
    start();
    turnTo(2);
    EXPECT_EQ(inMemory(), (std::vector<int>{8}));

    openWindow();
    deleteRow(0);
    app->advance(TapGuard::kGuardMs);
    app->click(std::string(kUndo) + ".btnUndo");
    EXPECT_EQ(onDisk(), (std::vector<int>{8}));
    start();
    turnTo(2);
    EXPECT_EQ(inMemory(), (std::vector<int>{8}));
}

}  // namespace
}  // namespace app::testing
