/*
 * Exercises moving through the reader: the bar's controls, swipes, the touch tracker beneath them
 * and the help overlay. Input goes in through AppHarness as clicks or raw pointer positions, and
 * the outcome is read from the page, its label, the visibility of controls and the session's
 * state. Where an open overlay would swallow a click, the test calls the Lectern method itself.
 * Swipe tests mostly use openReader(), since a swipe needs no wired controls, while tests of the
 * buttons use openWiredReader().
 */
#include <gtest/gtest.h>

#include "app/commons/models/Config.h"
#include "app/commons/utils/TouchTool.h"
#include "runtime/Shape.h"
#include "test_shell_support.h"

namespace app::testing {
namespace {

// Only a single digit gets a leading zero, so 0 becomes "00", and longer numbers pass unchanged
// with no upper limit.
TEST(ShellPageLabel, GetPageNumberPadsBelowTenOnly) {
    struct Case {
        int page;
        const char* text;
    };
    for (const Case& c : {Case{1, "01"}, Case{9, "09"}, Case{10, "10"}, Case{75, "75"},
                          Case{100, "100"}, Case{12345, "12345"}, Case{0, "00"}}) {
        EXPECT_EQ(Lectern::pageLabel(c.page, 75), c.text) << c.page;
        // The total is accepted and ignored.
        EXPECT_EQ(Lectern::pageLabel(c.page, 3), c.text) << c.page;
    }
}

TEST(ShellNavigation, ManageNpShowsTheControlsOfEachPage) {
    struct Case {
        int page;
        bool prev, next;
        const char* label;
    };
    AppHarness app(shellFixture());
    openWiredReader(app);
    // The order matters: page 75 hides btnNext and page 1 must bring it back, then page 1 hides
    // btnPrev and page 2 must bring that back. Cases in rising order would not show a control
    // returning after the last page.
    for (const Case& c :
         {Case{9, true, true, "09"}, Case{10, true, true, "10"}, Case{75, true, false, "75"},
          Case{1, false, true, "01"}, Case{2, true, true, "02"}}) {
        SCOPED_TRACE(c.page);
        goToPage(app, c.page);
        EXPECT_EQ(visible(app, "btnPrev"), c.prev);
        EXPECT_EQ(visible(app, "btnNext"), c.next);
        EXPECT_EQ(text(app, "txtPage"), c.label);
    }
}

TEST(ShellNavigation, NextAndPreviousStepOnePageAndEndAtTheEnds) {
    AppHarness app(shellFixture());
    openWiredReader(app);
    app.click("btnNext");
    app.click("btnNext");
    EXPECT_EQ(page(app), 3);
    app.click("btnPrev");
    EXPECT_EQ(page(app), 2);
    app.click("btnPrev");
    EXPECT_EQ(page(app), 1);
    EXPECT_FALSE(visible(app, "btnPrev"));
    // Jumps close to the end, so that the last step is still made by btnNext.
    goToPage(app, 74);
    app.click("btnNext");
    EXPECT_EQ(page(app), 75);
    EXPECT_FALSE(visible(app, "btnNext"));
    EXPECT_THROW(app.click("btnNext"), std::runtime_error);  // hidden: nothing to click
}

TEST(ShellNavigation, BackFromAPageStopsSoundAndClosesTheBookmarkWindow) {
    AppHarness app(shellFixture());
    openWiredReader(app);
    goToPage(app, 30);
    app.node("mcCon.mcBookMe.mcWinBookList")->setVisible(true);
    app.takeSounds();
    app.click("btnBack");
    EXPECT_EQ(page(app), 1);
    EXPECT_EQ(text(app, "txtPage"), "01");
    EXPECT_FALSE(visible(app, "btnPrev"));
    // A minimum, not an exact count, as the test asks that the sound stops and not how many times
    // it is told to.
    EXPECT_GE(stopAlls(app.takeSounds()), 1);
    EXPECT_EQ(app.state().mainLabel, "main");
}

TEST(ShellNavigation, EveryPageChangeClosesTheBookmarkWindowButNotTheDialog) {
    AppHarness app(shellFixture());
    openWiredReader(app);
    app.click("btnNext");
    app.click("btnPage");
    EXPECT_TRUE(visible(app, "mcPageDialog"));
    // The open dialog's background covers the controls, so the turn is made as a swipe makes it.
    app.node("mcCon.mcBookMe.mcWinBookList")->setVisible(true);
    // btnNext already led to page 2, so this turn lands on 3.
    app.lectern()->turnToNext();
    EXPECT_EQ(page(app), 3);
    EXPECT_FALSE(visible(app, "mcCon.mcBookMe.mcWinBookList"));
    EXPECT_TRUE(visible(app, "mcPageDialog"));
}

TEST(ShellNavigation, PauseStopsSoundAndKeepsTheLoopSetting) {
    AppHarness app(shellFixture());
    openWiredReader(app);
    // Both settings are tried, because a pause that forced the flag to one value would still pass
    // with that value alone.
    for (bool looping : {true, false}) {
        app.session().sound.looping = looping;
        app.takeSounds();
        app.click("btnPause");
        EXPECT_EQ(stopAlls(app.takeSounds()), 1);
        EXPECT_EQ(app.session().sound.looping, looping);
    }
}

TEST(ShellNavigation, PageButtonFlipsTheDialogAndKeepsItsText) {
    AppHarness app(shellFixture());
    openWiredReader(app);
    app.click("btnPage");
    EXPECT_TRUE(visible(app, "mcPageDialog"));
    // Lets the tap guard of the newly opened dialog run out, so that the click on its field
    // counts.
    app.advance(TapGuard::kGuardMs);
    app.click("mcPageDialog.txtPage");
    app.type("12");
    app.click("btnPage");
    EXPECT_FALSE(visible(app, "mcPageDialog"));
    app.click("btnPage");
    EXPECT_EQ(text(app, "mcPageDialog.txtPage"), "12");
    EXPECT_EQ(page(app), 1);
}

TEST(ShellNavigation, LoopControlPlaysOnToItsNextFrame) {
    AppHarness app(shellFixture());
    openWiredReader(app);
    app.click("mcLoop");
    // The playhead moves with the frame tick, so one frame is run after each click before the
    // position is read. The second click leads from frame 2 round to frame 1.
    app.frames(1);
    EXPECT_EQ(app.clip("mcLoop")->currentFrame(), 2);
    app.click("mcLoop");
    app.frames(1);
    EXPECT_EQ(app.clip("mcLoop")->currentFrame(), 1);
}

// --- swipes ---

struct SwipeCase {
    // A positive `dx` is a swipe to the right, which turns forward; `toPage` equals `fromPage`
    // where no turn is due.
    const char* what;
    int fromPage;
    double dx, dy;
    int toPage;
};

// A turn needs more than 100 units sideways and more sideways than vertical travel: 101 across
// turns, 100 does not, and 150 by 150 fails as a tie. At the first and last page a swipe that
// points outward leaves the page as it is.
TEST(ShellSwipe, ThresholdsTiesAndEnds) {
    AppHarness app(shellFixture());
    openReader(app);  // swipes work before the controls are wired
    for (const SwipeCase& c : {
             SwipeCase{"100 right is not enough", 1, 100, 0, 1},
             SwipeCase{"101 right turns to the next page", 1, 101, 0, 2},
             SwipeCase{"a tie counts as vertical", 5, 150, 150, 5},
             SwipeCase{"mostly up", 5, 40, -120, 5},
             SwipeCase{"a tap", 5, 0, 0, 5},
             SwipeCase{"101 left turns back", 5, -101, 0, 4},
             SwipeCase{"100 left is not enough", 5, -100, 0, 5},
             SwipeCase{"left on the index", 1, -300, 0, 1},
             SwipeCase{"right on the last page", 75, 300, 10, 75},
         }) {
        SCOPED_TRACE(c.what);
        // Sets the starting page for each case, so a turn in one does not shift the next.
        goToPage(app, c.fromPage);
        // The start has fractions on purpose. With 100 added, x goes from 300.4 to 400.4, which is
        // 300 to 400 in whole units, so the distance stays exactly at the limit.
        app.down(300.4, 800.7);
        app.move(300.4 + c.dx / 2, 800.7 + c.dy / 2);
        app.up(300.4 + c.dx, 800.7 + c.dy);
        EXPECT_EQ(page(app), c.toPage);
        EXPECT_EQ(text(app, "txtPage"), Lectern::pageLabel(c.toPage, 75));
        // The press is forgotten on every release.
        EXPECT_FALSE(app.lectern()->swipe().pressed);
        EXPECT_EQ(app.lectern()->swipe().direction, "");
    }
}

// Each end loses its fraction before the subtraction. Dropping it from the difference instead
// would turn both 100.04 and 100.9 into 100, and the second swipe would not turn the page.
TEST(ShellSwipe, DistancesAreMeasuredInWholeUnits) {
    AppHarness app(shellFixture());
    openReader(app);
    // 100.04 apart as reals, 100 once the fractions are dropped: no turn.
    app.down(200.95, 700);
    // 200.95 counts as 200 and 300.99 as 300.
    app.up(300.99, 700);
    EXPECT_EQ(app.lectern()->swipe().distanceX, 100);
    EXPECT_EQ(page(app), 1);
    // 100.9 apart as reals, 101 in whole units: a turn.
    app.down(200.1, 700);
    // 200.1 counts as 200, while 301 stays as it is.
    app.up(301.0, 700);
    EXPECT_EQ(app.lectern()->swipe().distanceX, 101);
    EXPECT_EQ(page(app), 2);
}

// A pointer far off the display still counts as far away in its direction: the whole-unit
// positions are held at a billion units, never wrapped by an overflowing conversion.
TEST(ShellSwipe, PointersFarOffTheDisplayCountAsFarAway) {
    struct Case {
        const char* what;
        double x1, x2;
        int toPage;
        int distance;
    };
    AppHarness app(shellFixture());
    openReader(app);
    // With both ends held at a billion, two points at 1e20 are 0 apart, and far left to far right
    // is 2000000000, which still fits a 32-bit int. From 1e300 back to 300 is 1000000000 - 300 =
    // 999999700, and from 300 to -1e300 is 1000000300. The distance carries no sign, so the
    // direction shows in the page reached from 5: 6 for right, 4 for left.
    for (const Case& c : {
             Case{"a tap far to the right", 1e20, 1e20, 5, 0},
             Case{"from far left to far right", -1e20, 1e20, 6, 2000000000},
             Case{"from far right back to the display", 1e300, 300, 4, 999999700},
             Case{"from the display to far right", 300, 1e300, 6, 999999700},
             Case{"from the display to far left", 300, -1e300, 4, 1000000300},
         }) {
        SCOPED_TRACE(c.what);
        goToPage(app, 5);
        app.down(c.x1, 700);
        app.up(c.x2, 700);
        EXPECT_EQ(app.lectern()->swipe().distanceX, c.distance);
        EXPECT_EQ(page(app), c.toPage);
    }
}

TEST(ShellSwipe, SwipeOnTheIndexShowsPageTwoWithItsLabel) {
    AppHarness app(shellFixture());
    openReader(app);
    app.swipe(200, 700, 400, 700);
    EXPECT_EQ(page(app), 2);
    EXPECT_EQ(text(app, "txtPage"), "02");
    EXPECT_TRUE(visible(app, "btnPrev"));
}

TEST(ShellSwipe, NoTurnOnTheStartScreen) {
    AppHarness app(shellFixture());
    app.frames(1);
    // Both directions are tried, each well over the limit, so it is the screen and not the length
    // of the swipe that prevents a turn.
    app.swipe(200, 700, 500, 700);
    app.swipe(500, 700, 100, 700);
    EXPECT_EQ(app.state().mainFrame, 2);
    // The page has no value at all here, which is different from being on page 1.
    EXPECT_FALSE(app.state().page.has_value());
}

TEST(ShellSwipe, TurnsOverTheOpenDialogAndClosesTheBookmarkWindow) {
    AppHarness app(shellFixture());
    openWiredReader(app);
    goToPage(app, 6);
    app.click("btnPage");
    app.node("mcCon.mcBookMe.mcWinBookList")->setVisible(true);
    app.swipe(300, 900, 500, 900);  // over the dialog's background
    EXPECT_EQ(page(app), 7);
    EXPECT_EQ(text(app, "txtPage"), "07");
    EXPECT_FALSE(visible(app, "mcCon.mcBookMe.mcWinBookList"));
}

// The number in `params.z` goes up with each press, and the moves and the release that follow
// share it: 1, 1, 1, then 2 for the second press.
TEST(ShellTouch, TouchNumbersCountPresses) {
    AppHarness app(shellFixture());
    app.frames(1);
    TouchTool* tool = app.lectern()->touchTool();
    std::vector<std::pair<std::string, int>> seen;
    // The listeners run after this loop has ended, so each keeps its own copy of `type`; a
    // reference would dangle by then. `seen` outlives the presses and can be captured by
    // reference.
    for (const std::string& type :
         {TouchToolEvent::TOUCH_DOWN, TouchToolEvent::TOUCH_MOVE, TouchToolEvent::TOUCH_UP})
        tool->addEventListener(type, "test", [&seen, type](const TouchToolEvent& e) {
            seen.emplace_back(type, e.params.z);
        });
    app.down(10, 20);
    app.move(30, 40);
    app.up(30, 40);
    app.down(50, 60);
    using P = std::pair<std::string, int>;
    EXPECT_EQ(seen,
              (std::vector<P>{P{TouchToolEvent::TOUCH_DOWN, 1}, P{TouchToolEvent::TOUCH_MOVE, 1},
                              P{TouchToolEvent::TOUCH_UP, 1}, P{TouchToolEvent::TOUCH_DOWN, 2}}));
    EXPECT_EQ(tool->touchCTR, 2);
}

TEST(ShellTouch, DebugMarksTakeTheirColourByTouchNumberAndFollowThePointer) {
    AppHarness app(shellFixture());
    // Set before the first frame, and so before any press that should leave a mark.
    app.session().touch.SYSTEM_SHOW_BLOBS = true;
    app.frames(1);
    TouchTool* tool = app.lectern()->touchTool();
    // Packs the fill's channels into 0xRRGGBB, with a full channel of 1.0 becoming 255, so colours
    // compare as plain numbers.
    auto colourOf = [](const rt::Shape& mark) {
        const rt::Color& c = mark.items().at(0).fill.color;
        return (unsigned(c.r * 255) << 16) | (unsigned(c.g * 255) << 8) | unsigned(c.b * 255);
    };
    std::vector<unsigned> colours;
    for (int touch = 1; touch <= 8; ++touch) {
        app.down(100, 200);
        ASSERT_EQ(tool->aBlobs.size(), 1u);
        const auto& blob = tool->aBlobs.front();
        EXPECT_EQ(blob.id, touch);
        EXPECT_EQ(blob.mark->parent(), app.lectern());
        // The last child is drawn on top, so the mark is not hidden by the reader's own content.
        EXPECT_EQ(app.lectern()->childAt(app.lectern()->numChildren() - 1), blob.mark.get());
        EXPECT_DOUBLE_EQ(blob.mark->alpha(), 0.5);
        colours.push_back(colourOf(*blob.mark));
        app.move(140, 260);
        EXPECT_DOUBLE_EQ(blob.mark->x(), 140);
        EXPECT_DOUBLE_EQ(blob.mark->y(), 260);
        // Copied before the release, which empties `aBlobs` and leaves the `blob` reference
        // dangling. The copy keeps the mark alive, so its missing parent can be checked
        // afterwards.
        auto mark = blob.mark;
        app.up(140, 260);
        EXPECT_TRUE(tool->aBlobs.empty());
        EXPECT_EQ(mark->parent(), nullptr);
    }
    EXPECT_EQ(colours[0], 0x00FF00u);  // touch 1
    EXPECT_EQ(colours[6], 0xFF0000u);  // touch 7
    // Eight presses are made because the colours come round again: touch 8 has the green of touch
    // 1. The list starts at 0, so touch 8 is entry 7.
    EXPECT_EQ(colours[7], 0x00FF00u);  // touch 8
}

TEST(ShellTouch, MarksAreOffByDefault) {
    AppHarness app(shellFixture());
    app.frames(1);
    // Counted before the press, so that a mark added to the Lectern but not listed in `aBlobs`
    // would be noticed as well.
    int before = app.lectern()->numChildren();
    app.down(100, 200);
    EXPECT_TRUE(app.lectern()->touchTool()->aBlobs.empty());
    EXPECT_EQ(app.lectern()->numChildren(), before);
    app.up(100, 200);
}

}  // namespace
}  // namespace app::testing

namespace app::testing {
namespace {

TEST(ShellHelp, OneOverlayAtATimeOnTopAndANewOneOnceItHasClosed) {
    AppHarness app(shellFixture());
    openWiredReader(app);
    // Empties the log, so that the message looked for below comes from the calls made here.
    app.takeLog();
    app.takeSounds();
    app.click("btnHelp");
    ASSERT_TRUE(app.session().creditWindow);
    // A raw pointer, kept only to compare identities while the overlay is open. It is not used
    // once the window has closed, when the session no longer holds the overlay.
    rt::Node* first = app.session().creditWindow.get();
    EXPECT_EQ(first->parent(), app.lectern());
    EXPECT_EQ(app.lectern()->childAt(app.lectern()->numChildren() - 1), first);
    EXPECT_GE(stopAlls(app.takeSounds()), 1);
    // The overlay covers the help button, so a second press reaches the handler directly.
    rt::Event again;
    app.lectern()->gotoCreditsHandler(again);
    // The second call must leave the first overlay in place and only log a message, not replace
    // the window or stack another on it.
    EXPECT_EQ(app.session().creditWindow.get(), first);
    auto log = app.takeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "window is not nulls"), log.end());
    int overlays = 0;
    // Counts by symbol among the Lectern's children, which would also reveal a second overlay that
    // the session does not hold. The comparison adds 1 when it is true.
    for (auto& c : app.lectern()->children()) overlays += c->symbol() == "CreditsScreen";
    EXPECT_EQ(overlays, 1);
    // Closed by a tap on its background; once faded out, help opens a new one.
    app.advance(600);
    app.tapAt(375, 667);
    // The session lets go of the window after the fade and not at the tap, and help opens a new
    // one only when `creditWindow` is empty, so the fade has to run out first.
    app.advance(1000);
    EXPECT_FALSE(app.session().creditWindow);
    app.click("btnHelp");
    EXPECT_TRUE(app.session().creditWindow);
}

}  // namespace
}  // namespace app::testing
