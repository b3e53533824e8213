// A tap belongs to the screen it was aimed at: a second tap that lands on whatever a change has
// just put under the finger does nothing, on the primer's own bundle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "test_shell_support.h"

namespace app::testing {
namespace {

class TapGuard : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!AppHarness::realBundleBuilt()) GTEST_SKIP() << "the primer's bundle is not built";
        app = std::make_unique<AppHarness>(AppHarness::realBundle());
    }
    bool exited() { return app->session().services.device->exitRequested(); }
    std::string overlayPath() {
        return "#" + std::to_string(app->lectern()->childIndex(app->session().creditWindow.get()));
    }
    std::unique_ptr<AppHarness> app;
};

TEST_F(TapGuard, DoubleTappingPlayOpensTheIndexOnly) {
    app->advance(kFrameMs + 420);
    const rt::Point play = app->centre("btnPlay");
    for (double gap : {0.0, 50.0, 150.0, 250.0}) {
        SCOPED_TRACE(gap);
        app->tapAt(play.x, play.y);
        ASSERT_EQ(app->lectern()->currentFrameLabel(), "main");
        app->advance(gap);
        app->tapAt(play.x, play.y);
        EXPECT_EQ(page(*app), 1);
        app->advance(800);
        EXPECT_EQ(page(*app), 1);
        app->namedKey("back");
        app->advance(kFrameMs + 420);
        ASSERT_EQ(app->lectern()->currentFrameLabel(), "play");
    }
}

TEST_F(TapGuard, TappingTheCreditsCloseTwiceNeverQuits) {
    openWiredReader(*app);
    for (double gap : {0.0, 100.0, 300.0, 450.0, 550.0, 700.0}) {
        SCOPED_TRACE(gap);
        app->click("btnHelp");
        app->advance(700);
        ASSERT_TRUE(app->session().creditWindow);
        const rt::Point x = app->centre(overlayPath() + ".btnCloseCredits");
        app->tapAt(x.x, x.y);
        app->advance(gap);
        app->tapAt(x.x, x.y);
        app->advance(1000);
        EXPECT_FALSE(app->session().creditWindow);
        EXPECT_FALSE(exited());
        EXPECT_EQ(app->lectern()->currentFrameLabel(), "main");
    }
}

TEST_F(TapGuard, ARepeatedEscapeClosesTheCreditsOnce) {
    openWiredReader(*app);
    app->click("btnHelp");
    app->advance(700);
    app->namedKey("escape");
    app->advance(200);
    app->namedKey("escape");
    app->advance(400);
    EXPECT_FALSE(app->session().creditWindow);
    // The second Escape fell on the leaving overlay, not on the reader beneath.
    EXPECT_EQ(app->lectern()->currentFrameLabel(), "main");
}

TEST_F(TapGuard, ADoubleTapOnARowsDeleteRemovesOneBookmark) {
    openWiredReader(*app);
    const std::string rows = "mcCon.mcBookMe.mcWinBookList.mcCon";
    for (double gap : {0.0, 150.0}) {
        SCOPED_TRACE(gap);
        goToPage(*app, 2);
        for (int p : {3, 9, 12}) app->session().bookmarks.setFlag(p, true);
        app->advance(100);
        app->click("mcCon.mcBookMe.btnBookmarks");
        app->advance(100);
        const rt::Point del = app->centre(rows + ".#0.btnDeleteBook");
        app->tapAt(del.x, del.y);
        app->advance(gap);
        // The rows have moved up: the next row's delete now stands under the finger.
        app->tapAt(del.x, del.y);
        EXPECT_FALSE(app->session().bookmarks.flag(3));
        EXPECT_TRUE(app->session().bookmarks.flag(9));
        EXPECT_TRUE(app->session().bookmarks.flag(12));
        app->namedKey("escape");
        app->advance(500);
        for (int p : {9, 12}) app->session().bookmarks.setFlag(p, false);
    }
}

TEST_F(TapGuard, EscapeOnTheStartScreenStaysAndTheBackKeyLeaves) {
    app->advance(kFrameMs + 420);
    app->namedKey("escape");
    EXPECT_FALSE(exited());
    app->namedKey("back");
    EXPECT_TRUE(exited());
}

TEST_F(TapGuard, NoCloseOrCancelStandsNearTheExit) {
    openWiredReader(*app);
    const rt::Rect exitBox = app->node("btnClose")->stageBounds();
    auto gapTo = [&](const rt::Rect& b) {
        double dx = std::max({0.0, exitBox.x - (b.x + b.w), b.x - (exitBox.x + exitBox.w)});
        double dy = std::max({0.0, exitBox.y - (b.y + b.h), b.y - (exitBox.y + exitBox.h)});
        return std::hypot(dx, dy);
    };
    app->click("btnHelp");
    app->advance(700);
    EXPECT_GE(gapTo(app->node(overlayPath() + ".btnCloseCredits")->stageBounds()), 88);
    app->namedKey("escape");
    app->advance(1000);
    goToPage(*app, 2);
    app->advance(100);
    app->click("mcCon.mcBookMe.btnBookmarks");
    app->advance(700);
    rt::Node* listClose = app->node("mcCon.mcBookMe.mcWinBookList.btnCloseBookMarkWin");
    ASSERT_TRUE(listClose);
    EXPECT_GE(gapTo(listClose->stageBounds()), 88);
}

}  // namespace
}  // namespace app::testing
