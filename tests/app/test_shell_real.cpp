// The flows a user takes through the reader, on the primer's own bundle.
#include <gtest/gtest.h>

#include "app/timeline/ContentClip.h"
#include "test_shell_support.h"

namespace app::testing {
namespace {

// Each test gets its own app on the real bundle, already open on the index with its controls
// wired.
class ShellOnThePrimer : public ::testing::Test {
  protected:
    void SetUp() override {
        // GTEST_SKIP leaves SetUp at once and the test body is not run, so the app pointer is not
        // used while it is still null.
        if (!AppHarness::realBundleBuilt()) GTEST_SKIP() << "the primer's bundle is not built";
        app = std::make_unique<AppHarness>(AppHarness::realBundle());
        openWiredReader(*app);
        app->advance(100);
    }
    std::unique_ptr<AppHarness> app;
};

TEST_F(ShellOnThePrimer, OpensOnTheIndexAndEveryChapterButtonLeadsToItsLesson) {
    AppHarness& a = *app;
    EXPECT_EQ(a.state().mainLabel, "main");
    EXPECT_EQ(page(a), 1);
    EXPECT_EQ(text(a, "txtPage"), "01");
    EXPECT_FALSE(visible(a, "btnPrev"));
    rt::Node* buttons = a.node("mcCon.clip.mcBtnCon");
    ASSERT_NE(buttons, nullptr);
    std::vector<std::string> names;
    for (auto& b : buttons->children()) names.push_back(b->name());
    ASSERT_FALSE(names.empty());
    int total = a.clip("mcCon")->totalFrames();
    EXPECT_EQ(total, 75);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(name.starts_with("btn_"));
        int target = a.clip("mcCon")->frameOfLabel("_" + name.substr(4));
        ASSERT_GT(target, 1) << "no page labelled for the button";
        // Bring the button into view the way the content clip does it: the list's position.
        rt::Node* list = a.node("mcCon.clip");
        rt::Node* button = a.node("mcCon.clip.mcBtnCon." + name);
        rt::Rect b = button->stageBounds();
        if (b.y + b.h > 1100 || b.y < 100) list->setY(list->y() - (b.y - 400));
        a.takeSounds();
        a.click("mcCon.clip.mcBtnCon." + name);
        EXPECT_EQ(page(a), target);
        EXPECT_EQ(text(a, "txtPage"), Lectern::pageLabel(target, total));
        EXPECT_EQ(visible(a, "btnPrev"), target != 1);
        EXPECT_EQ(visible(a, "btnNext"), target != total);
        if (target != 2) {
            EXPECT_GE(stopAlls(a.takeSounds()), 1);
        }
        a.click("btnBack");
        ASSERT_EQ(page(a), 1);
        a.advance(100);
        EXPECT_DOUBLE_EQ(a.node("mcCon.clip")->y(), 0) << "the list starts at the top again";
        EXPECT_EQ(a.at<ContentClip>("mcCon")->scrolledDistance(), 0);
    }
}

TEST_F(ShellOnThePrimer, NextWalksEveryPageAndSwipesComeBack) {
    AppHarness& a = *app;
    for (int p = 2; p <= 75; ++p) {
        a.click("btnNext");
        ASSERT_EQ(page(a), p);
        ASSERT_EQ(text(a, "txtPage"), Lectern::pageLabel(p, 75));
    }
    EXPECT_FALSE(visible(a, "btnNext"));
    EXPECT_TRUE(visible(a, "mcCon.btnPaypal"));
    EXPECT_FALSE(visible(a, "mcCon.mcPopup"));
    a.swipe(600, 700, 100, 700);
    EXPECT_EQ(page(a), 74);
    a.swipe(100, 700, 600, 700);
    a.swipe(100, 700, 600, 700);  // on the last page: nothing
    EXPECT_EQ(page(a), 75);
}

TEST_F(ShellOnThePrimer, TheDialogGoesToATypedPage) {
    AppHarness& a = *app;
    a.click("btnPage");
    ASSERT_TRUE(visible(a, "mcPageDialog"));
    EXPECT_EQ(text(a, "mcPageDialog.txtMax"), "75");
    a.click("mcPageDialog.txtPage");
    // The x is dropped as it is typed, so the field holds "07" and is read as the decimal page 7.
    a.type("0x7");
    EXPECT_EQ(text(a, "mcPageDialog.txtPage"), "07");
    a.click("mcPageDialog.btnGo");
    EXPECT_EQ(page(a), 7);
    EXPECT_EQ(text(a, "txtPage"), "07");
    EXPECT_FALSE(visible(a, "mcPageDialog"));
}

TEST_F(ShellOnThePrimer, ANumberLongerThanTheBooksIsRefusedVisibly) {
    AppHarness& a = *app;
    const std::string field = "mcPageDialog.txtPage", hint = "mcPageDialog.txtPageHint";
    for (const char* typed : {"123", "7500"}) {
        SCOPED_TRACE(typed);
        a.click("btnPage");
        a.advance(TapGuard::kGuardMs);
        ASSERT_TRUE(visible(a, "mcPageDialog"));
        EXPECT_FALSE(a.shown(hint));
        a.click(field);
        // The dialog keeps what was typed before: cleared as a child would, key by key.
        a.key(8);
        a.key(8);
        const double home = a.node(field)->x();
        a.type(typed);
        a.frames(1);
        // Cut back before it is ever drawn, with the reason and a shake.
        EXPECT_EQ(text(a, field), std::string(typed).substr(0, 2));
        EXPECT_TRUE(a.shown(hint));
        EXPECT_EQ(text(a, hint), "This book has 75 pages.");
        a.frames(3);
        EXPECT_NE(a.node(field)->x(), home);
        a.advance(600);
        EXPECT_DOUBLE_EQ(a.node(field)->x(), home);
        a.click("mcPageDialog.btnGo");
        EXPECT_EQ(page(a), typed[0] == '1' ? 12 : 75);
        EXPECT_FALSE(visible(a, "mcPageDialog"));
        a.advance(TapGuard::kGuardMs);
    }
}

// The index takes the swipes a lesson page takes, drift and all (up to the same angle), and a
// drag that is mostly vertical still scrolls it.
TEST_F(ShellOnThePrimer, SwipesWithDriftTurnFromTheIndexAndVerticalDragsScrollIt) {
    AppHarness& a = *app;
    for (double drift : {0.0, 20.0, 60.0, 150.0, -150.0, 280.0}) {
        SCOPED_TRACE(drift);
        ASSERT_EQ(page(a), 1);
        a.swipe(100, 700, 400, 700 + drift);
        EXPECT_EQ(page(a), 2);
        // The same swipe on a lesson page, for comparison.
        a.swipe(100, 700, 400, 700 + drift);
        EXPECT_EQ(page(a), 3);
        goToPage(a, 1);
        a.advance(1000);
    }
    rt::Node* list = a.node("mcCon.clip");
    const double top = list->y();
    a.swipe(375, 1000, 395, 600);
    a.advance(1000);
    EXPECT_EQ(page(a), 1);
    EXPECT_LT(list->y(), top);
}

// The dialog dims everything behind it, the exit cross above it too, which then takes no tap.
TEST_F(ShellOnThePrimer, TheDialogDimsTheExitWhichTakesNoTapMeanwhile) {
    AppHarness& a = *app;
    EXPECT_DOUBLE_EQ(a.node("btnClose")->alpha(), 1);
    a.click("btnPage");
    a.advance(TapGuard::kGuardMs);
    EXPECT_LT(a.node("btnClose")->alpha(), 0.5);
    a.click("btnClose");
    a.frames(1);
    EXPECT_FALSE(a.session().services.device->exitRequested());
    a.namedKey("escape");
    a.frames(1);
    EXPECT_FALSE(visible(a, "mcPageDialog"));
    EXPECT_DOUBLE_EQ(a.node("btnClose")->alpha(), 1);
}

TEST_F(ShellOnThePrimer, AFlickScrollsTheIndexWithinItsRange) {
    AppHarness& a = *app;
    a.swipe(375, 1100, 375, 500, 4);
    a.frames(90);
    double y = a.node("mcCon.clip")->y();
    EXPECT_LT(y, -50);
    rt::Rect list = a.node("mcCon.clip")->stageBounds();
    // After settling, the end of the list may not stand above the bottom of the display at 1334;
    // one unit is allowed for rounding.
    EXPECT_GE(list.y + list.h, 1334 - 1) << "thrown past its end";
    // The flick passes over the chapter list, yet it must not count as a tap on a button.
    EXPECT_EQ(page(a), 1);
}

TEST_F(ShellOnThePrimer, BackTwiceShowsTheStartScreenAndPlayReturns) {
    AppHarness& a = *app;
    a.click("btnNext");
    // The first Back goes from page 2 to the index, the second from the index to the start screen.
    a.click("btnBack");
    a.click("btnBack");
    EXPECT_EQ(a.state().mainLabel, "play");
    a.advance(450);
    a.click("btnPlay");
    EXPECT_EQ(page(a), 1);
}

// Every recording of the book played once, as the pages' taps and the page turns would: the
// decoded sound held never passes the cap, and each page's recordings are decoded when the page
// is entered, so that its taps decode nothing more.
TEST_F(ShellOnThePrimer, DecodedSoundStaysWithinItsCapOverTheWholeBook) {
    AppHarness& a = *app;
    platform::HeadlessAudio& audio = a.host().audio();
    const uint64_t cap = platform::SoundCache::kDefaultCap;
    const auto& sounds = a.library().sounds();
    size_t played = 0;
    for (const auto& [id, file] : sounds) {
        audio.play(id);
        a.frames(1);
        ++played;
        ASSERT_LE(audio.decodedBytes(), cap) << "after " << id;
    }
    EXPECT_EQ(audio.decodes(), played);
    rt::Clip* con = a.clip("mcCon");
    for (int k = 2; k <= con->totalFrames(); ++k) {
        con->gotoAndStop(k);
        a.lectern()->refreshPage();
        audio.settle();
        uint64_t decodes = audio.decodes();
        for (const std::string& id : a.library().recordingsUnder(*con)) audio.play(id);
        EXPECT_EQ(audio.decodes(), decodes) << "page " << k;
        ASSERT_LE(audio.decodedBytes(), cap) << "page " << k;
    }
}

}  // namespace
}  // namespace app::testing
