// A tap belongs to the screen it was aimed at: a second tap that lands on whatever a change has
// just put under the finger does nothing, on the primer's own bundle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "app/ui/ParentGate.h"
#include "test_shell_support.h"

namespace app::testing {
namespace {

// Inside this namespace the fixture's name hides app::TapGuard, so the guard's own constant is
// written with its full qualification. Without the bundle, SetUp skips the test before app is
// created.
class TapGuard : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!AppHarness::realBundleBuilt()) GTEST_SKIP() << "the primer's bundle is not built";
        app = std::make_unique<AppHarness>(AppHarness::realBundle());
    }
    bool exited() { return app->session().services.device->exitRequested(); }
    // Addresses the credits overlay by its current child index, as in #7. The overlay must be open
    // when this is called, and the path is worked out afresh because an index holds only for that
    // opening.
    std::string overlayPath() {
        return "#" + std::to_string(app->lectern()->childIndex(app->session().creditWindow.get()));
    }
    std::unique_ptr<AppHarness> app;
};

TEST_F(TapGuard, DoubleTappingPlayOpensTheIndexOnly) {
    app->advance(kFrameMs + 420);
    // The point is measured once while the start screen shows; after the first tap the button is
    // gone, yet the second tap must hit the same spot.
    const rt::Point play = app->centre("btnPlay");
    for (double gap : {0.0, 50.0, 150.0, 250.0}) {
        SCOPED_TRACE(gap);
        app->tapAt(play.x, play.y);
        ASSERT_EQ(app->lectern()->currentFrameLabel(), "main");
        app->advance(gap);
        app->tapAt(play.x, play.y);
        EXPECT_EQ(page(*app), 1);
        // A page turn that the second tap had merely set going would show up in this time.
        app->advance(800);
        EXPECT_EQ(page(*app), 1);
        // Returns to the start screen so that the next gap begins from the same state.
        app->namedKey("back");
        app->advance(kFrameMs + 420);
        ASSERT_EQ(app->lectern()->currentFrameLabel(), "play");
    }
}

TEST_F(TapGuard, TappingTheCreditsCloseTwiceNeverQuits) {
    openWiredReader(*app);
    // The gaps run from no delay at all to well after the close, so the second tap may meet the
    // leaving overlay or the reader under it; neither may end the app.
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

TEST_F(TapGuard, TheFadingInCreditsTakeNoTap) {
    openWiredReader(*app);
    const rt::Point help = app->centre("btnHelp");
    for (double gap : {0.0, 100.0, 300.0, 450.0}) {
        // An empty aim repeats the tap where the help button was; the other goes to a button of
        // the overlay that leads to the parent gate.
        for (const char* aim : {"", ".btnRateUs"}) {
            SCOPED_TRACE(std::to_string(gap) + aim);
            app->click("btnHelp");
            app->advance(gap);
            const rt::Point at = *aim ? app->centre(overlayPath() + aim) : help;
            app->tapAt(at.x, at.y);
            app->advance(1000);
            // Neither closed before it was seen nor pressed through to a way out.
            EXPECT_TRUE(app->session().creditWindow);
            EXPECT_FALSE(ParentGate::current(app->session()));
            // Once shown, the same tap is taken.
            app->tapAt(at.x, at.y);
            app->advance(1000);
            // The same point now has its normal effect: the spot over the help button closes the
            // credits, and the overlay's button raises the gate.
            EXPECT_TRUE(*aim ? ParentGate::current(app->session()) != nullptr
                             : !app->session().creditWindow);
            // Undoes the round from the top down: the gate first, then the credits if the tap left
            // them open.
            if (auto gate = ParentGate::current(app->session())) gate->cancel();
            if (app->session().creditWindow) app->namedKey("escape");
            app->advance(1000);
            ASSERT_FALSE(app->session().creditWindow);
        }
    }
}

TEST_F(TapGuard, ADoubleTapOpensAWindowAndLeavesItOpen) {
    openWiredReader(*app);
    goToPage(*app, 2);
    for (int p : {3, 9, 12, 20, 30, 40}) app->session().bookmarks.setFlag(p, true);
    app->advance(500);
    const struct {
        const char* control;
        const char* window;
    } cases[] = {{"btnPage", "mcPageDialog"},
                 {"mcCon.mcBookMe.btnBookmarks", "mcCon.mcBookMe.mcWinBookList"}};
    for (const auto& c : cases) {
        for (double gap : {0.0, 150.0, 250.0}) {
            SCOPED_TRACE(std::string(c.control) + " " + std::to_string(gap));
            const rt::Point at = app->centre(c.control);
            app->tapAt(at.x, at.y);
            app->advance(gap);
            app->tapAt(at.x, at.y);
            app->advance(500);
            EXPECT_TRUE(visible(*app, c.window));
            // A second tap that fell through to the reader's page controls could have moved it off
            // page 2.
            EXPECT_EQ(page(*app), 2);
            app->namedKey("escape");
            app->advance(500);
            ASSERT_FALSE(visible(*app, c.window));
        }
    }
}

TEST_F(TapGuard, WhatAPageTurnPutsUnderTheFingerTakesNoTap) {
    openWiredReader(*app);
    // Counts the plays since the last call, and empties the recorded events as it does so.
    auto plays = [&] {
        auto events = app->takeSounds();
        return std::count_if(events.begin(), events.end(),
                             [](auto& e) { return e.kind == platform::SoundEvent::Kind::Play; });
    };
    long late = 0;
    int tried = 0;
    for (int chapter = 1; chapter <= 7; ++chapter) {
        SCOPED_TRACE(chapter);
        const rt::Point at = app->centre("mcCon.clip.mcBtnCon.btn_" + std::to_string(chapter));
        app->tapAt(at.x, at.y);
        const int opened = page(*app);
        // A chapter whose button lies under the bottom bar until the index scrolls opens nothing.
        if (opened == 1) continue;
        ++tried;
        // Discards whatever the opening tap played, so the count below belongs to the second tap
        // alone.
        plays();
        app->tapAt(at.x, at.y);
        EXPECT_EQ(plays(), 0);
        EXPECT_EQ(page(*app), opened);
        // The reader's own buttons stand over the page and are not held.
        app->click("btnBack");
        ASSERT_EQ(page(*app), 1);
        app->advance(app::TapGuard::kGuardMs + 20);
        // Past the guard, the same spot on that page is the child's to tap.
        goToPage(*app, opened);
        app->advance(app::TapGuard::kGuardMs + 20);
        app->tapAt(at.x, at.y);
        late += plays();
        app->click("btnBack");
        app->advance(app::TapGuard::kGuardMs + 20);
    }
    // Enough chapters must really open, or skipping them all would let the loop pass with nothing
    // tried.
    EXPECT_GE(tried, 5);
    // Some of those spots hold a card, which the guard alone kept quiet.
    EXPECT_GT(late, 0);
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
        // Index 0 is the first row, here bookmark 3; a second tap let through would delete 9 as
        // well.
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
        // Bookmark 3 is already gone, so clearing 9 and 12 lets the next round set all three again
        // from none.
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

// Every window's way out against every control beneath it that ends the app or leaves the
// screen: none stands over or within a fingertip of another.
TEST_F(TapGuard, NoCloseOrCancelStandsNearTheExit) {
    openWiredReader(*app);
    goToPage(*app, 2);
    app->advance(800);
    // The shortest distance between two rectangles, 0 when they touch or overlap. With 60 units
    // between them across and 80 down, the result is 100; where they overlap across, only the
    // vertical gap counts.
    auto gap = [&](const std::string& a, const std::string& b) {
        const rt::Rect p = app->node(a)->stageBounds();
        const rt::Rect q = app->node(b)->stageBounds();
        double dx = std::max({0.0, p.x - (q.x + q.w), q.x - (p.x + p.w)});
        double dy = std::max({0.0, p.y - (q.y + q.h), q.y - (p.y + p.h)});
        return std::hypot(dx, dy);
    };
    const std::vector<std::string> beneath = {"btnClose", "btnBack"};
    struct Case {
        const char* window;
        std::function<void()> open;
        // A function and not a plain list, because the overlay's path can only be formed once the
        // window is open.
        std::function<std::vector<std::string>()> closers;
    };
    const Case cases[] = {
        {"credits", [&] { app->click("btnHelp"); },
         [&] { return std::vector<std::string>{overlayPath() + ".btnCloseCredits"}; }},
        {"bookmarks", [&] { app->click("mcCon.mcBookMe.btnBookmarks"); },
         [] {
             return std::vector<std::string>{"mcCon.mcBookMe.mcWinBookList.btnCloseBookMarkWin"};
         }},
        {"go to page", [&] { app->click("btnPage"); },
         [] { return std::vector<std::string>{"mcPageDialog.btnCancel"}; }},
        {"gate over the credits",
         [&] {
             app->click("btnHelp");
             // The credits refuse taps while they fade in, so their button is pressed only after
             // that.
             app->advance(700);
             app->click(overlayPath() + ".btnRateUs");
         },
         [&] {
             return std::vector<std::string>{"parentGate.btnGateBack",
                                             overlayPath() + ".btnCloseCredits"};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        c.open();
        app->advance(700);
        const std::vector<std::string> closers = c.closers();
        std::vector<std::string> all = beneath;
        // Each way out is measured against the exits beneath and against the others in its own
        // list, as with the gate's button and the credits' close under it.
        all.insert(all.end(), closers.begin(), closers.end());
        for (const std::string& closer : closers) {
            ASSERT_TRUE(app->shown(closer)) << closer;
            for (const std::string& other : all) {
                if (other != closer) {
                    EXPECT_GE(gap(closer, other), 88) << closer << " / " << other;
                }
            }
        }
        if (auto gate = ParentGate::current(app->session())) gate->cancel();
        app->namedKey("escape");
        app->advance(1000);
        // Still on page 2: the Escape closed the window and did not also leave the page.
        ASSERT_EQ(page(*app), 2);
    }
}

}  // namespace
}  // namespace app::testing
