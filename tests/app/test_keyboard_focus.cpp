// The keyboard's focus ring on the primer's own screens: Tab and Shift+Tab walk the controls of
// the layer on top in reading order, and Enter or Space taps the control the ring surrounds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/BookmarkStore.h"
#include "app/ui/FocusRing.h"
#include "runtime/Shape.h"
#include "test_shell_support.h"

namespace app::testing {
namespace {

// The placeholder stands for no focus, so an unfocused state can be compared and printed like a
// path.
std::string focus(AppHarness& app) { return focusedPath(app.stage()).value_or("<none>"); }

// The path is asked of the live overlay, so this gives a usable prefix only once the credits are
// open.
std::string credits(AppHarness& app) {
    return app.session().creditWindow ? app.session().creditWindow->path() : "<no credits>";
}

// The screens, each reached from the start screen as a child would.
struct Screen {
    const char* name;
    // Expects a fresh app still on its start screen. The openers build on one another: toLetters
    // runs toIndex first, so running one on an app that has moved on would look for controls of a
    // screen already left.
    std::function<void(AppHarness&)> open;
};

void toIndex(AppHarness& app) {
    app.advance(500);
    app.click("btnPlay");
    app.advance(1500);
}
void toLetters(AppHarness& app) {
    toIndex(app);
    // The first chapter opens page 3, which is why later checks read bookmark flag 3 and expect
    // page 4 after Next.
    app.click("mcCon.clip.mcBtnCon.btn_1");
    app.advance(1500);
}
const Screen kStart{"start", [](AppHarness& app) { app.advance(500); }};
const Screen kIndex{"index", toIndex};
const Screen kLetters{"letters", toLetters};
// The wait covers the overlay's fade-in, so its controls are ready when the ring arrives.
const Screen kCredits{"credits", [](AppHarness& app) {
                          toIndex(app);
                          app.click("btnHelp");
                          app.advance(1500);
                      }};
// No bookmark is set on the way, so the window opens with no rows and has just its two buttons to
// offer.
const Screen kBookmarks{"bookmarks", [](AppHarness& app) {
                            toLetters(app);
                            app.click("mcCon.mcBookMe.btnBookmarks");
                            app.advance(1500);
                        }};
const Screen kPageDialog{"page dialog", [](AppHarness& app) {
                             toIndex(app);
                             app.click("btnPage");
                             app.advance(500);
                         }};

// The three top bar controls come first, then the page's own, then the bottom bar. Previous comes
// last, and is left out on the index, which is the first page.
std::vector<std::string> bars(std::vector<std::string> middle, bool withPrevious) {
    std::vector<std::string> order = {"btnBack", "btnHelp", "btnClose"};
    order.insert(order.end(), middle.begin(), middle.end());
    for (const char* bottom : {"btnNext", "btnPause", "mcLoop", "btnPage"})
        order.emplace_back(bottom);
    if (withPrevious) order.emplace_back("btnPrev");
    return order;
}

// The screen must already be open in `app`, because the credits' paths are read from the overlay
// on show.
std::vector<std::string> expectedOrder(const Screen& screen, AppHarness& app) {
    const std::string name = screen.name;
    if (name == "start") return {"btnClose", "btnPlay"};
    if (name == "index") {
        // The list scrolls on as the ring reaches its last line shown, and back.
        std::vector<std::string> chapters = {"mcCon.clip.mcBtnCon.btn_1",
                                             "mcCon.clip.mcBtnCon.btn_1_2"};
        // Two entries for chapter 1 and thirteen more make 15 stops; with the seven of the bars,
        // one round of the index takes 22 tabs.
        for (int c = 2; c <= 14; ++c)
            chapters.push_back("mcCon.clip.mcBtnCon.btn_" + std::to_string(c));
        return bars(chapters, false);
    }
    if (name == "letters") {
        // The page's letters read from the top right, as its Arabic does; the bars read from
        // the left.
        std::vector<std::string> page = {"mcCon.mcBookMe.mcBookMark",
                                         "mcCon.mcBookMe.btnBookmarks"};
        for (int i = 1; i <= 31; ++i)
            page.push_back("mcCon.lessson1.mcBtnCon.btn" + std::to_string(i));
        return bars(page, true);
    }
    // None of the reader's bars appear in this list: while the overlay is up, the ring must stay
    // within it.
    if (name == "credits") {
        std::vector<std::string> order;
        for (const char* c :
             {"btnCloseCredits", "mcHead", "pic1", "btnGrownUps", "pic2", "btnShareToFriends",
              "btnRateUs", "btnSendFeedback", "btnOurWork", "btnMail",
              "islamicApps.btnIslamicAppsOstrel", "paraApps.btnParaApps", "mcYouTube.btnYoutube"})
            order.push_back(credits(app) + "." + c);
        return order;
    }
    if (name == "bookmarks")
        return {"mcCon.mcBookMe.mcWinBookList.btnCloseBookMarkWin",
                "mcCon.mcBookMe.mcWinBookList.btnAddBookMark"};
    // Reached by any name not handled above, so a new screen needs a branch of its own.
    return {"mcPageDialog.btnCancel", "mcPageDialog.btnGo"};
}

class KeyboardFocus : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!AppHarness::realBundleBuilt()) GTEST_SKIP() << "the primer's bundle is not built";
    }
    // The caller owns the app, and each call starts a separate one, so focus never carries over
    // between screens.
    std::unique_ptr<AppHarness> open(const Screen& screen) {
        auto app = std::make_unique<AppHarness>(AppHarness::realBundle());
        screen.open(*app);
        return app;
    }
};

TEST_F(KeyboardFocus, TabCyclesOverTheTopLayersControlsInReadingOrder) {
    for (const Screen* screen :
         {&kStart, &kIndex, &kLetters, &kCredits, &kBookmarks, &kPageDialog}) {
        SCOPED_TRACE(screen->name);
        auto app = open(*screen);
        EXPECT_EQ(focus(*app), "<none>");
        const std::vector<std::string> order = expectedOrder(*screen, *app);
        std::vector<std::string> forward;
        for (size_t i = 0; i < order.size(); ++i) {
            app->namedKey("tab");
            forward.push_back(focus(*app));
        }
        // Whole sequences are compared, so a failure prints the full walk and not just the first
        // wrong stop.
        EXPECT_EQ(forward, order);
        // Each round meets every control again, a list's first lines too.
        std::vector<std::string> again;
        // The first round leaves the index scrolled to its end, so this one also proves that the
        // list scrolls back for its first lines.
        for (size_t i = 0; i < order.size(); ++i) {
            app->namedKey("tab");
            again.push_back(focus(*app));
        }
        EXPECT_EQ(again, order);
        app->namedKey("tab");
        EXPECT_EQ(focus(*app), order.front()) << "after the last control Tab starts again";
        std::vector<std::string> backward;
        for (size_t i = 0; i < order.size(); ++i) {
            // The ring stands on the first control here, so the first step back wraps to the last.
            // On the start screen that gives btnPlay, then btnClose, the exact reverse of the
            // order.
            app->namedKey("backtab");
            backward.push_back(focus(*app));
        }
        EXPECT_EQ(backward, std::vector<std::string>(order.rbegin(), order.rend()));
    }
}

TEST_F(KeyboardFocus, TheRingSurroundsTheFocusedControlOnTopAndGoesAtTheFirstTap) {
    auto app = open(kLetters);
    // The first Shift+Tab starts from the end.
    app->namedKey("backtab");
    // With 3 bar controls, 33 on the page and 5 below, Previous is the last stop, which makes it
    // the one a backward start must find.
    ASSERT_EQ(focus(*app), "btnPrev");
    app->frames(1);
    auto* ring = app->at<rt::Shape>("focusRing");
    ASSERT_NE(ring, nullptr);
    // Children are drawn in order, so the last one lies over its siblings.
    EXPECT_EQ(app->lectern()->children().back().get(), ring) << "drawn over everything";
    const rt::Rect control = app->node("btnPrev")->stageBounds();
    const rt::Rect drawn = ring->stageBounds();
    // The outline reaches past the control by the gap plus half the drawn line's breadth on each
    // side. The width check below therefore adds both in full: twice the gap and once the breadth.
    EXPECT_NEAR(drawn.x, control.x - FocusRing::kGap - (FocusRing::kLineWidth + 6) / 2, 0.5);
    EXPECT_NEAR(drawn.w, control.w + 2 * FocusRing::kGap + FocusRing::kLineWidth + 6, 0.5);
    // A tap on the page's first letter plays it and puts the ring away.
    app->takeSounds();
    app->click("mcCon.lessson1.mcBtnCon.btn1");
    EXPECT_EQ(focus(*app), "<none>");
    // The node must be gone from the tree, not merely hidden.
    EXPECT_EQ(app->node("focusRing"), nullptr);
    EXPECT_FALSE(app->takeSounds().empty());
}

// Tabs from the screen's start to reach the control, then the key taps it.
struct Activation {
    const Screen* screen;
    // Counted from no focus, so it is the control's place in expectedOrder, starting at 1. On the
    // letters page Next is 37: three top controls, two for bookmarks, 31 letters, then Next.
    int tabs;
    const char* key;
    const char* expectFocused;  // null: a path under the credits overlay (`credits.`)
    // Asked twice, and must be false before the key and true after it. The sound effect empties
    // the sound log as it looks, so it sees only what came since the last look.
    std::function<bool(AppHarness&)> effect;
    const char* effectName;
};

bool onPage(AppHarness& app, int page) {
    // A missing page clip counts as not being on the page.
    auto* con = app.clip("mcCon");
    return con && con->currentFrame() == page;
}

TEST_F(KeyboardFocus, EnterOrSpaceTapsTheFocusedControl) {
    // Changing a screen's controls shifts the tab counts here as well as the lists in
    // expectedOrder.
    const Activation cases[] = {
        {&kStart, 2, "enter", "btnPlay",
         [](AppHarness& a) { return a.lectern()->currentFrameLabel() == "main"; },
         "the book opens"},
        {&kIndex, 2, "enter", "btnHelp", [](AppHarness& a) { return a.state().creditWindow; },
         "the credits show"},
        {&kIndex, 6, "space", "mcCon.clip.mcBtnCon.btn_2",
         [](AppHarness& a) { return onPage(a, 5); }, "the chapter's page shows"},
        {&kLetters, 6, "enter", "mcCon.lessson1.mcBtnCon.btn1",
         [](AppHarness& a) { return !a.takeSounds().empty(); }, "the letter sounds"},
        {&kLetters, 4, "space", "mcCon.mcBookMe.mcBookMark",
         [](AppHarness& a) { return a.session().bookmarks.flag(3); }, "the page is bookmarked"},
        {&kLetters, 37, "enter", "btnNext", [](AppHarness& a) { return onPage(a, 4); },
         "the next page shows"},
        {&kCredits, 1, "enter", nullptr, [](AppHarness& a) { return !a.state().creditWindow; },
         "the credits close"},
        {&kBookmarks, 2, "enter", "mcCon.mcBookMe.mcWinBookList.btnAddBookMark",
         [](AppHarness& a) { return a.session().bookmarks.flag(3); }, "the page is bookmarked"},
        {&kBookmarks, 1, "space", "mcCon.mcBookMe.mcWinBookList.btnCloseBookMarkWin",
         [](AppHarness& a) { return !visible(a, "mcCon.mcBookMe.mcWinBookList"); },
         "the window closes"},
        {&kPageDialog, 1, "enter", "mcPageDialog.btnCancel",
         [](AppHarness& a) { return !visible(a, "mcPageDialog"); }, "the dialog closes"},
    };
    for (const Activation& c : cases) {
        SCOPED_TRACE(std::string(c.screen->name) + ": " + c.effectName);
        auto app = open(*c.screen);
        for (int i = 0; i < c.tabs; ++i) app->namedKey("tab");
        const std::string expected =
            c.expectFocused ? std::string(c.expectFocused) : credits(*app) + ".btnCloseCredits";
        // The key is not pressed on a wrong control: a mismatch ends the test, and the remaining
        // cases do not run.
        ASSERT_EQ(focus(*app), expected);
        // Drops the sounds made while opening the screen, which would otherwise look like the
        // key's effect.
        app->takeSounds();
        EXPECT_FALSE(c.effect(*app)) << "not before the key";
        app->namedKey(c.key);
        // Long enough for fades and page changes, such as the credits' closing, to finish.
        app->advance(1500);
        EXPECT_TRUE(c.effect(*app));
    }
}

TEST_F(KeyboardFocus, WithoutTheRingEnterStartsTheBookAndSpaceStillPauses) {
    auto start = open(kStart);
    start->namedKey("enter");
    EXPECT_EQ(start->lectern()->currentFrameLabel(), "main");

    auto reader = open(kLetters);
    // The tap starts a letter's sound, giving Space something to stop. Emptying the log afterwards
    // leaves just the stop made by the key to be counted.
    reader->click("mcCon.lessson1.mcBtnCon.btn1");
    reader->takeSounds();
    reader->namedKey("space");
    EXPECT_EQ(stopAlls(reader->takeSounds()), 1);
    // Pausing by key must not bring up the ring.
    EXPECT_EQ(focus(*reader), "<none>");
}

}  // namespace
}  // namespace app::testing
