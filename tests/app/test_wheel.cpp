// The mouse wheel over the reader: it scrolls the index and the bookmark list as a drag would,
// inside the same range and view, a step a notch, and does nothing anywhere else.
#include <gtest/gtest.h>

#include "app/BookmarkStore.h"
#include "runtime/KineticScroller.h"
#include "test_credits_support.h"
#include "test_shell_support.h"

namespace app::testing {
namespace {

constexpr double kStep = rt::KineticScroller::Config{}.wheelStep;

struct Turn {
    const char* where;
    double x, y, notches;
    double listY;  // the list's position after the turn
};

void turn(AppHarness& app, const char* list, const Turn& t) {
    SCOPED_TRACE(t.where);
    app.wheel(t.x, t.y, t.notches);
    EXPECT_DOUBLE_EQ(app.node(list)->y(), t.listY);
    app.frames(40);  // nothing settles after a step
    EXPECT_DOUBLE_EQ(app.node(list)->y(), t.listY);
}

TEST(Wheel, ScrollsTheIndexWhereItShowsAndNothingElse) {
    AppHarness app(shellFixture());
    openReader(app);
    // Before the index's list has its scroller, a turn is lost quietly.
    app.wheel(375, 700, -1);
    EXPECT_DOUBLE_EQ(app.node("mcCon.clip")->y(), 0);
    app.advance(60);
    // The fixture's list is 3000 tall in a 1334 view.
    rt::Point pause = app.centre("btnPause");
    const Turn turns[] = {
        {"toward the start at the start", 375, 700, 1, 0},
        {"one notch on", 375, 700, -1, -kStep},
        {"two more", 375, 200, -2, -3 * kStep},
        {"one back", 375, 700, 1, -2 * kStep},
        {"over a control on the display", pause.x, pause.y, -1, -2 * kStep},
        {"a fast spin to the end", 375, 700, -100, 1334 - 3000},
        {"and back to the start", 375, 700, 100, 0},
    };
    for (const Turn& t : turns) turn(app, "mcCon.clip", t);

    // A chapter the wheel brought into view opens with a tap.
    app.wheel(375, 700, -3);
    app.click("mcCon.clip.mcBtnCon.btn_b");
    EXPECT_EQ(page(app), 10);
    // A page without a list turns on no turn of the wheel.
    app.wheel(375, 700, -2);
    app.wheel(375, 700, 2);
    EXPECT_EQ(page(app), 10);
}

class WheelOnThePrimer : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!AppHarness::realBundleBuilt()) GTEST_SKIP() << "the primer's bundle is not built";
        _app = std::make_unique<AppHarness>(AppHarness::realBundle(), credits::pastTheGate);
        openWiredReader(*_app);
    }
    std::unique_ptr<AppHarness> _app;
};

TEST_F(WheelOnThePrimer, TheIndexMovesUnderItsOwnAreaNotUnderTheBarsOrTheCredits) {
    AppHarness& a = *_app;
    const char* list = "mcCon.clip";
    const Turn turns[] = {
        {"over the list", 375, 700, -1, -kStep},
        {"over the top bar", 375, 50, -1, -kStep},
        {"over the bottom bar", 375, 1290, -1, -kStep},
        {"back over the list", 375, 700, 1, 0},
    };
    for (const Turn& t : turns) turn(a, list, t);
    a.click("btnHelp");
    a.advance(800);
    ASSERT_TRUE(a.session().creditWindow);
    a.wheel(375, 700, -2);
    EXPECT_DOUBLE_EQ(a.node(list)->y(), 0);
}

TEST_F(WheelOnThePrimer, TheBookmarkListMovesInsideItsViewOnly) {
    AppHarness& a = *_app;
    goToPage(a, 20);
    a.frames(12);
    for (int p = 2; p <= 13; ++p) a.session().bookmarks.setFlag(p, true);
    a.click("mcCon.mcBookMe.btnBookmarks");
    a.frames(2);
    const char* listPath = "mcCon.mcBookMe.mcWinBookList.mcCon";
    rt::Clip* list = a.clip(listPath);
    ASSERT_EQ(list->numChildren(), 12);
    ASSERT_NE(list->mask(), nullptr);
    rt::Rect view = list->parent()->globalTransform().apply(*list->mask());
    double top = list->y();
    double middle = view.y + view.h / 2;
    const Turn turns[] = {
        {"over the rows", 375, middle, -1, top - kStep},
        {"over the window above its rows", 375, view.y - 30, -1, top - kStep},
        {"over the window below its rows", 375, view.y + view.h + 30, -1, top - kStep},
        {"back over the rows", 375, middle, 1, top},
    };
    for (const Turn& t : turns) turn(a, listPath, t);

    // A fast spin ends where a throw would: the last row at the view's end.
    a.wheel(375, middle, -100);
    rt::Rect last = list->childAt(11)->stageBounds();
    EXPECT_NEAR(last.y + last.h, view.y + view.h, 6);
    // The window stays, the page stays, and a row's control brought into view is still tapped.
    EXPECT_TRUE(a.shown("mcCon.mcBookMe.mcWinBookList"));
    EXPECT_EQ(page(a), 20);
    a.click(std::string(listPath) + ".#11.btnOpen");
    EXPECT_EQ(page(a), 13);
}

}  // namespace
}  // namespace app::testing
