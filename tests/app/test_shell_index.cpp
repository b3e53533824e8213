/*
 * Works the index page's chapter list and the go-to-page dialog with presses, drags and keys, then
 * reads back the page, its label, the list's offset and the recorded sound stops. Each test, and
 * in one case each offset, builds its own AppHarness, so no state passes between them. Time is
 * moved on by hand with frames() and advance(), which matters because the list's scroller and the
 * dialog's controls come alive some time after they show. Tests that count sound stops empty the
 * record with takeSounds() first.
 */
#include <gtest/gtest.h>

#include "app/timeline/ContentClip.h"
#include "app/timeline/PageDialog.h"
#include "runtime/KineticScroller.h"
#include "test_shell_support.h"

namespace app::testing {
namespace {

ContentClip* content(AppHarness& app) { return app.at<ContentClip>("mcCon"); }

// The reader on its index with the list's scroller set up (50 ms after the index showed).
void openIndex(AppHarness& app) {
    openReader(app);
    app.advance(60);
}

TEST(ShellIndex, ChapterTapJumpsToItsLabelStopsSoundAndRefreshes) {
    AppHarness app(shellFixture());
    openIndex(app);
    // Drops what opening the index recorded, so the count below belongs to the tap alone.
    app.takeSounds();
    app.click("mcCon.clip.mcBtnCon.btn_b");
    EXPECT_EQ(page(app), 10);  // the frame labelled "_b"
    EXPECT_EQ(text(app, "txtPage"), "10");
    EXPECT_TRUE(visible(app, "btnPrev"));
    EXPECT_TRUE(visible(app, "btnNext"));
    EXPECT_EQ(stopAlls(app.takeSounds()), 1);  // the page's own script
}

TEST(ShellIndex, ChapterClickWithinFiftyUnitsJumpsBeyondIsADrag) {
    // Both signs are tried because the limit holds for the distance, whatever its direction: 50
    // and -50 jump to page 3, 51 and -51 stay on page 1.
    for (int offset : {50, 51, -50, -51}) {
        SCOPED_TRACE(offset);
        // A new app for each offset, since a jump leaves the index.
        AppHarness app(shellFixture());
        openIndex(app);
        rt::Point c = app.centre("mcCon.clip.mcBtnCon.btn_a");
        app.down(c.x, c.y);
        app.up(c.x + offset, c.y);  // still over the same button: a click
        EXPECT_EQ(page(app), std::abs(offset) <= 50 ? 3 : 1);
    }
}

TEST(ShellIndex, DraggingTheListOverAButtonThrowsInsteadOfJumping) {
    AppHarness app(shellFixture());
    openIndex(app);
    rt::Point c = app.centre("mcCon.clip.mcBtnCon.btn_b");
    app.down(c.x, c.y);
    // Eight steps of 10 units, one frame apart, move the finger 80 units up over time, so the
    // release has a speed to throw the list with.
    for (int i = 1; i <= 8; ++i) {
        app.frames(1);
        app.move(c.x, c.y - 10 * i);
    }
    double moved = app.node("mcCon.clip")->y();
    EXPECT_LT(moved, -50);
    // Release over the same button, now under the finger again.
    rt::Point now = app.centre("mcCon.clip.mcBtnCon.btn_b");
    app.up(now.x, now.y);
    // Still on the index: the button is under the finger at both press and release, yet the drag
    // keeps it from counting as a tap.
    EXPECT_EQ(page(app), 1);
    EXPECT_FALSE(content(app)->scroller()->dragging());
    app.frames(40);
    // Thrown on and settled within its range.
    double settled = app.node("mcCon.clip")->y();
    EXPECT_LE(settled, 0);
    // The offset runs from 0, the top of the list, to 1334 - 3000 = -1666, its far end. A throw
    // may not come to rest beyond either.
    EXPECT_GE(settled, 1334 - 3000);
}

// The second pass is the one that matters: the first leaves the list scrolled by more than 100
// units, and coming back must show it at 0 again, with no distance left over.
TEST(ShellIndex, ListStartsAtTheTopOnEveryVisitWithNoDiff) {
    AppHarness app(shellFixture());
    openWiredReader(app);
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        EXPECT_DOUBLE_EQ(app.node("mcCon.clip")->y(), 0);
        EXPECT_EQ(content(app)->scrolledDistance(), 0);
        EXPECT_FALSE(visible(app, "mcCon.mcMask"));
        app.swipe(375, 1000, 375, 400, 10);
        app.frames(60);
        EXPECT_LT(app.node("mcCon.clip")->y(), -100);
        EXPECT_GT(content(app)->scrolledDistance(), 100);
        app.click("btnNext");
        app.click("btnBack");
        EXPECT_EQ(page(app), 1);
        // The new visit needs its scroller set up before the next pass can swipe.
        app.advance(60);
    }
}

// The distance is the difference between the sizes of the two offsets, signs dropped. From -200 to
// -300 it is 300 - 200 = 100, and from -20 to 30 it is 30 - 20 = 10, not the 50 units really
// travelled.
TEST(ShellIndex, GetDiffComparesAbsolutePositions) {
    struct Case {
        double pressedAt, movedTo;
        int diff;
    };
    AppHarness app(shellFixture());
    openIndex(app);
    rt::Node* list = app.node("mcCon.clip");
    for (const Case& c :
         {Case{-200, -300, 100}, Case{-200, -100, 100}, Case{-20, 30, 10}, Case{-200, -200, 0}}) {
        SCOPED_TRACE(c.pressedAt);
        // The offset is set before the press because the press records it as the starting point,
        // hence the 0 checked right after.
        list->setY(c.pressedAt);
        app.down(100, 1100);
        EXPECT_EQ(content(app)->scrolledDistance(), 0);
        list->setY(c.movedTo);
        EXPECT_EQ(content(app)->scrolledDistance(), c.diff);
        app.up(100, 1100);
        app.frames(60);  // let the throw settle before the next press
    }
}

TEST(ShellIndex, GetDiffIsZeroOnPagesWithoutAList) {
    AppHarness app(shellFixture());
    openIndex(app);
    goToPage(app, 5);
    EXPECT_EQ(content(app)->scrolledDistance(), 0);
}

// From page 3 on the page's own script stops the sound, before that the page change itself: once.
TEST(ShellIndex, PageScriptsStopSoundFromPageThreeOn) {
    AppHarness app(shellFixture());
    openWiredReader(app);
    struct Case {
        int page;
        int stops;
    };
    for (const Case& c : {Case{2, 1}, Case{3, 1}, Case{40, 1}, Case{75, 1}}) {
        // Emptied for each case, so stops from the page before are not counted again.
        app.takeSounds();
        goToPage(app, c.page);
        EXPECT_EQ(stopAlls(app.takeSounds()), c.stops) << c.page;
        EXPECT_FALSE(app.clip("mcCon")->isPlaying());
    }
}

TEST(ShellIndex, LastPageKeepsItsDonationFormClosedOnEveryVisit) {
    // With the parent gate off, the handler called below shows the form at once.
    AppHarness app(shellFixture(), [](platform::HeadlessConfig& c) { c.parentGate = false; });
    openWiredReader(app);
    for (int visit = 0; visit < 2; ++visit) {
        goToPage(app, 75);
        EXPECT_TRUE(visible(app, "mcCon.btnPaypal"));
        EXPECT_FALSE(visible(app, "mcCon.mcPopup"));
        goToPage(app, 74);
    }
    goToPage(app, 75);
    // Its handler is wired and, past the gate, shows the form.
    rt::Event click;
    // Called directly with an empty event, so this alone does not prove that the button leads
    // here; the listener check that follows does.
    content(app)->donateHandler(click);
    EXPECT_TRUE(visible(app, "mcCon.mcPopup"));
    EXPECT_TRUE(
        app.node("mcCon.btnPaypal")->hasEventListener(rt::EventType::Click, "payPalHandler"));
}

// --- the go-to-page dialog ---

void typeInDialog(AppHarness& app, const std::string& text) {
    // The click gives the field the focus, then key 8, backspace, is sent until the old text is
    // gone. A field that took no keys would keep that loop running for good.
    app.click("mcPageDialog.txtPage");
    while (!app.at<rt::TextField>("mcPageDialog.txtPage")->text().empty()) app.key(8);
    app.type(text);
}

// The field takes two digits, as many as "75" has, and what it kept decides the jump: "123"
// becomes 12 and jumps, "007" becomes "00" and does not. "76" fits the field but lies past the
// last page.
TEST(ShellDialog, ShowsTheTotalAndJumpsOnlyInRange) {
    struct Case {
        const char* typed;
        const char* field;  // no more digits than the last page's "75"
        int page;           // 0: no jump, the dialog stays open
        const char* label;
    };
    AppHarness app(shellFixture());
    openWiredReader(app);
    goToPage(app, 20);
    for (const Case& c :
         {Case{"", "", 0, "20"}, Case{"0", "0", 0, "20"}, Case{"76", "76", 0, "20"},
          Case{"9999999999", "99", 0, "20"}, Case{"99999999999999999999999", "99", 0, "20"},
          Case{"75", "75", 75, "75"}, Case{"1", "1", 1, "01"}, Case{"07", "07", 7, "07"},
          Case{"007", "00", 0, "20"}, Case{"123", "12", 12, "12"}}) {
        SCOPED_TRACE(c.typed);
        // Each case starts from page 20, so a refused jump shows as 20 whatever the case before
        // did.
        goToPage(app, 20);
        // Opened directly instead of with btnPage, which would close a dialog that a refused jump
        // had left open.
        app.node("mcPageDialog")->setVisible(true);
        EXPECT_EQ(text(app, "mcPageDialog.txtMax"), "75");
        typeInDialog(app, c.typed);
        app.click("mcPageDialog.btnGo");
        EXPECT_EQ(page(app), c.page ? c.page : 20);
        EXPECT_EQ(visible(app, "mcPageDialog"), c.page == 0);
        EXPECT_EQ(text(app, "txtPage"), c.label);
        EXPECT_EQ(text(app, "mcPageDialog.txtPage"), c.field);  // the text stays
        if (c.page == 75) {
            EXPECT_FALSE(visible(app, "btnNext"));
        }
    }
}

TEST(ShellDialog, EnterJumpsLikeGoAndLettersCannotBeTyped) {
    AppHarness app(shellFixture());
    openWiredReader(app);
    app.click("btnPage");
    typeInDialog(app, "1x2a");
    EXPECT_EQ(text(app, "mcPageDialog.txtPage"), "12");
    app.key('5');  // a key that only types does not jump
    EXPECT_EQ(page(app), 1);
    app.key(13);
    EXPECT_EQ(page(app), 12);
    EXPECT_FALSE(visible(app, "mcPageDialog"));
}

TEST(ShellDialog, BackgroundClosesWithoutAJumpAndKeepsTheText) {
    AppHarness app(shellFixture());
    openWiredReader(app);
    app.click("btnPage");
    typeInDialog(app, "33");
    app.tapAt(40, 300);  // the dimmed background, away from the dialog's controls
    EXPECT_FALSE(visible(app, "mcPageDialog"));
    EXPECT_EQ(page(app), 1);
    app.click("btnPage");
    EXPECT_EQ(text(app, "mcPageDialog.txtPage"), "33");
}

TEST(ShellDialog, ControlsAreDeadForItsFirstHundredMilliseconds) {
    AppHarness app(shellFixture());
    // Not openWiredReader(), as the test needs the time before the controls work.
    openReader(app);
    app.node("mcPageDialog")->setVisible(true);
    app.advance(90);
    app.at<rt::TextField>("mcPageDialog.txtPage")->setText("5");
    app.click("mcPageDialog.btnGo");
    EXPECT_EQ(page(app), 1);
    EXPECT_EQ(text(app, "mcPageDialog.txtMax"), "");
    // 90 + 20 = 110 ms, past the hundred. The total is filled in by then too, and the text set
    // earlier is still there for Go.
    app.advance(20);
    EXPECT_EQ(text(app, "mcPageDialog.txtMax"), "75");
    app.click("mcPageDialog.btnGo");
    EXPECT_EQ(page(app), 5);
}

// An empty text reads as 0, not as no value, and it is the range check that turns it away. A sign,
// a space or a letter anywhere gives no value.
TEST(ShellDialog, ParsePageReadsDigitsOnly) {
    struct Case {
        const char* text;
        std::optional<long long> page;
    };
    for (const Case& c : {Case{"", 0}, Case{"007", 7}, Case{"75", 75}, Case{"7a", std::nullopt},
                          Case{"-3", std::nullopt}, Case{" 3", std::nullopt}}) {
        EXPECT_EQ(PageDialog::parsePage(c.text), c.page) << c.text;
    }
    // Forty nines do not fit a long long. The result must still be a large number, out of range
    // for any page, and not one wrapped round to a small or negative value.
    EXPECT_GT(*PageDialog::parsePage(std::string(40, '9')), 1'000'000'000LL);
}

}  // namespace
}  // namespace app::testing
