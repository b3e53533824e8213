// Taps, drags and swipes over the primer's own controls: a gesture is a tap or a drag or a
// swipe, never two of them, and a tap counts wherever the control stood when it was pressed.
#include <gtest/gtest.h>

#include <functional>

#include "app/BookmarkStore.h"
#include "runtime/render/Renderer.h"
#include "test_credits_support.h"
#include "test_shell_support.h"

namespace app::testing {
namespace {

// Node paths, read from the page clip inwards: the bookmark window, then the clip inside it that
// holds the rows. A row is reached by child index, so kList followed by `.#0.` is the first one.
constexpr const char* kWindow = "mcCon.mcBookMe.mcWinBookList";
constexpr const char* kList = "mcCon.mcBookMe.mcWinBookList.mcCon";

class GesturesOnThePrimer : public ::testing::Test {
  protected:
    void SetUp() override {
        // Skipping here keeps the test body from running, so the bodies may take the bundle for
        // granted.
        if (!AppHarness::realBundleBuilt()) GTEST_SKIP() << "the primer's bundle is not built";
    }
    // Each call builds a new app and destroys the one before, so a reference or node kept from an
    // earlier call dangles afterwards. Tests call it once per case to stop bookmarks and page
    // changes carrying over. With `wired` false the app is handed over with no time advanced, for
    // tests that begin at the start screen.
    AppHarness& start(const std::string& platformKind = "Linux", bool wired = true) {
        _app = std::make_unique<AppHarness>(AppHarness::realBundle(),
                                            [&](platform::HeadlessConfig& c) {
                                                c.platformKind = platformKind;
                                                credits::pastTheGate(c);
                                            });
        if (wired) openWiredReader(*_app);
        return *_app;
    }
    // The credits overlay over the reader, its buttons wired.
    rt::Node* openCredits(AppHarness& a) {
        a.click("btnHelp");
        // The wait outlasts the overlay's fade-in, during which its buttons take no taps. The
        // pointer returned belongs to the session and is null if no overlay opened, so callers
        // check it first.
        a.advance(800);
        return a.session().creditWindow.get();
    }
    std::unique_ptr<AppHarness> _app;
};

// A press at `from`, moves one displayed frame apart, a release `dy` units above (or below).
void drag(AppHarness& a, rt::Point from, double dx, double dy) {
    // y grows downwards, so a negative `dy` drags up. With both offsets zero the press and release
    // share a point, which makes this a plain tap.
    a.swipe(from.x, from.y, from.x + dx, from.y + dy, 10);
}

TEST_F(GesturesOnThePrimer, ARowControlDraggedWithTheListIsAScrollNotAClick) {
    // `acts` says whether the gesture must still count as a click. The rows bracket the allowed
    // travel: 30 units still clicks, while 120 and 250 scroll.
    struct Case {
        const char* what;
        const char* control;
        double dx, dy;
        bool acts;
    } cases[] = {
        {"tap on delete", "btnDeleteBook", 0, 0, true},
        {"tap on open", "btnOpen", 0, 0, true},
        {"delete dragged 250 up", "btnDeleteBook", 0, -250, false},
        {"open dragged 250 up", "btnOpen", 0, -250, false},
        {"delete dragged 120 down and back", "btnDeleteBook", 0, 120, false},
        {"open nudged 30 up", "btnOpen", 0, -30, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppHarness& a = start();
        // Page 20 is not among the bookmarked pages, so arriving on page 2 can only come from the
        // row's open button.
        goToPage(a, 20);
        a.frames(12);
        // The flags are set while the window is shut, so that opening it lists them. Twelve pages
        // give twelve rows, and the first row stands for page 2, which is why the checks below
        // look at flag 2 and page 2.
        for (int page = 2; page <= 13; ++page) a.session().bookmarks.setFlag(page, true);
        a.click("mcCon.mcBookMe.btnBookmarks");
        a.frames(2);
        ASSERT_TRUE(a.shown(kWindow));
        std::string control = std::string(kList) + ".#0." + c.control;
        // Among the cases only the two with `dy` 120 take this branch. The upward drags and the
        // plain taps go through drag().
        if (c.dy > 100) {
            // Down and back up again: the release lands where it started.
            rt::Point at = a.centre(control);
            a.down(at.x, at.y);
            for (int i = 1; i <= 10; ++i) {
                a.frames(1);
                // The offset rises for five moves and falls for five: with `dy` 120 it runs 24,
                // 48, up to 120, then 96 and back to 0. Press and release coincide, so a check of
                // those two points alone would take this for a tap; the travel in between has to
                // count.
                double f = i <= 5 ? i / 5.0 : (10 - i) / 5.0;
                a.move(at.x, at.y + c.dy * f);
            }
            a.up(at.x, at.y);
        } else {
            drag(a, a.centre(control), c.dx, c.dy);
        }
        // Leaves time for a late click to show, so the cases that must do nothing are not judged
        // too early.
        a.frames(40);
        bool deleted = !a.session().bookmarks.flag(2);
        bool opened = page(a) == 2;
        // Both outcomes are checked in each case, so a tap on delete that also opened the page
        // would fail.
        EXPECT_EQ(deleted, c.acts && std::string(c.control) == "btnDeleteBook");
        EXPECT_EQ(opened, c.acts && std::string(c.control) == "btnOpen");
        if (!c.acts) {
            EXPECT_TRUE(a.shown(kWindow)) << "a scroll keeps the window open";
        }
    }
}

// Whether two renders agree on every pixel of the display rows outside [top, bottom).
bool sameOutside(const rt::Image& a, const rt::Image& b, double top, double bottom) {
    // Sizes come from `a`, so `b` must be at least as large. Both are rendered at scale 1, which
    // makes a pixel row one display unit.
    for (int y = 0; y < a.height; ++y) {
        // One extra row is skipped at each edge, because a fractional edge blends into its
        // neighbour. A view from 200.4 to 600.6 leaves out rows 200 to 601.
        if (y >= top - 1 && y < bottom + 1) continue;
        for (int x = 0; x < a.width; ++x) {
            uint8_t r1, g1, b1, a1, r2, g2, b2, a2;
            a.rgbaAt(x, y, r1, g1, b1, a1);
            b.rgbaAt(x, y, r2, g2, b2, a2);
            if (r1 != r2 || g1 != g2 || b1 != b2 || a1 != a2) return false;
        }
    }
    return true;
}

TEST_F(GesturesOnThePrimer, BookmarkRowsOutsideTheirViewAreNeitherDrawnNorHit) {
    AppHarness& a = start();
    goToPage(a, 20);
    a.frames(12);
    a.click("mcCon.mcBookMe.btnBookmarks");
    a.frames(2);
    // The picture of the window without bookmarks is the baseline: the frame and buttons appear in
    // both renders, so what differs later comes from the rows.
    rt::Image empty = rt::render::renderStage(a.stage(), 1, {1, 1, 1, 1});
    a.click(std::string(kWindow) + ".btnCloseBookMarkWin");
    for (int p = 2; p <= 13; ++p) a.session().bookmarks.setFlag(p, true);
    a.click("mcCon.mcBookMe.btnBookmarks");
    a.frames(2);
    rt::Clip* list = a.clip(kList);
    ASSERT_EQ(list->numChildren(), 12);
    ASSERT_NE(list->mask(), nullptr);
    // The mask is given in the coordinates of the list's parent, so the view stays put while the
    // list scrolls under it. One rectangle therefore serves both passes.
    rt::Rect view = list->parent()->globalTransform().apply(*list->mask());

    // The second pass goes on from the state of the first, in the same open window.
    for (int scrolled : {0, 1}) {
        SCOPED_TRACE(scrolled ? "scrolled to the end" : "at the top");
        if (scrolled) {
            for (int i = 0; i < 3; ++i) {
                a.swipe(375, view.y + view.h - 20, 375, view.y + 20);
                a.frames(60);
            }
            // Index 11 is the twelfth and last row. Its lower edge must meet the view's, which
            // shows that the swipes really reached the end.
            rt::Rect last = list->childAt(11)->stageBounds();
            EXPECT_NEAR(last.y + last.h, view.y + view.h, 6) << "the last row ends the view";
        }
        rt::Image full = rt::render::renderStage(a.stage(), 1, {1, 1, 1, 1});
        EXPECT_TRUE(sameOutside(full, empty, view.y, view.y + view.h))
            << "rows drawn outside " << view.y << ".." << view.y + view.h;
        // Each row's controls: taken where the view shows them, and never beside it.
        int outside = 0;
        for (int i = 0; i < list->numChildren(); ++i) {
            for (const char* name : {"btnDeleteBook", "btnOpen"}) {
                rt::Rect b = list->childAt(i)->childByName(name)->stageBounds();
                double cx = b.x + b.w / 2, cy = b.y + b.h / 2;
                // The control's centre decides, the same point that is hit-tested. A row cut by
                // the edge counts as outside once that centre has left the view.
                bool inView = cy >= view.y && cy <= view.y + view.h;
                outside += !inView;
                rt::Node* hit = a.stage().hitTest(cx, cy);
                bool onList = false;
                // The hit may be any node nested in a row, so the parents are climbed to see
                // whether the list is among them. No hit at all leaves `onList` false.
                for (rt::Node* n = hit; n; n = n->parent()) onList = onList || n == list;
                EXPECT_EQ(onList, inView) << "row " << i << " " << name << " at " << cy;
            }
        }
        // If every control were in view, the loop would say nothing about hidden rows.
        EXPECT_GT(outside, 0);
    }
}

TEST_F(GesturesOnThePrimer, EveryTapOnTheVideoLinkOpensItWhateverItsPressFeedback) {
    AppHarness& a = start();
    rt::Node* overlay = openCredits(a);
    ASSERT_NE(overlay, nullptr);
    rt::Node* link = overlay->childByName("mcYouTube");
    ASSERT_NE(link, nullptr);
    // Taking the events empties the recorder, so the counts below start from zero.
    credits::opened(a);
    rt::Rect b = link->stageBounds();
    // Points across the link's picture, its edges included.
    for (double fy : {0.05, 0.5, 0.95}) {
        // Fifteen taps go to one and the same overlay, at points worked out from the link's bounds
        // at rest. Near the edges, at 0.02 or 0.98 of the width, a link shrunk under the finger
        // could slip away from the point before release.
        for (double fx : {0.02, 0.3, 0.6, 0.9, 0.98}) {
            double x = b.x + b.w * fx, y = b.y + b.h * fy;
            a.tapAt(x, y);
            auto events = credits::opened(a);
            ASSERT_EQ(events.size(), 1u) << "tap at " << x << ", " << y;
            EXPECT_NE(events[0].url.find("/channel/"), std::string::npos);
            // The scale must be back at 1 after each tap, or the next edge point would be tried on
            // a smaller link.
            EXPECT_DOUBLE_EQ(link->scaleX(), 1);
        }
    }
}

TEST_F(GesturesOnThePrimer, ASwipeAcrossTheCreditsTurnsThePageAndPressesNoButton) {
    for (const char* button : {"btnShareToFriends", "btnRateUs", "btnSendFeedback", "btnOurWork"}) {
        SCOPED_TRACE(button);
        AppHarness& a = start();
        goToPage(a, 10);
        rt::Node* overlay = openCredits(a);
        ASSERT_NE(overlay, nullptr);
        credits::opened(a);
        rt::Rect b = overlay->childByName(button)->stageBounds();
        double y = b.y + b.h / 2;
        // Starts and ends on the button.
        a.swipe(b.x + 40, y, b.x + b.w - 40, y);
        // A rightward swipe goes forward in this book, from page 10 to 11.
        EXPECT_EQ(page(a), 11);
        EXPECT_TRUE(credits::opened(a).empty());
        // A tap on it still works.
        a.tapAt(b.x + b.w / 2, y);
        // This also shows that the overlay outlived the page turn.
        EXPECT_EQ(credits::opened(a).size(), 1u);
    }
}

TEST_F(GesturesOnThePrimer, ScrollingTheMoreAppsStripTurnsNoPage) {
    AppHarness& a = start("iOS");
    goToPage(a, 10);
    rt::Node* overlay = openCredits(a);
    ASSERT_NE(overlay, nullptr);
    rt::Node* strip = overlay->childByName("mcAppWithMask");
    // Swipes over a strip that is not shown would prove nothing, so the test stops here.
    ASSERT_TRUE(strip && strip->visible());
    rt::Node* apps = strip->childByName("mcApps");
    rt::Rect b = strip->stageBounds();
    double y = b.y + b.h / 2;
    credits::opened(a);
    // The gesture is centred on x 375: -400 runs from 575 to 175, and 400 the other way. Going
    // left first gives the strip room to come back, since each swipe must move it.
    for (double dx : {-400.0, 400.0, -150.0}) {
        double before = apps->x();
        a.swipe(375 - dx / 2, y, 375 + dx / 2, y);
        a.frames(40);
        EXPECT_NE(apps->x(), before) << dx;
        EXPECT_EQ(page(a), 10) << dx;
    }
    EXPECT_TRUE(credits::opened(a).empty());
    // Above the strip a swipe still turns the page.
    a.swipe(200, 400, 500, 400);
    EXPECT_EQ(page(a), 11);
}

TEST_F(GesturesOnThePrimer, TheReadersControlsShowThePageShownHoweverItWasReached) {
    struct Case {
        const char* what;
        // Runs one frame after the reader appears and must finish before the controls are wired,
        // because the test is about actions that come that early.
        std::function<void(AppHarness&, rt::Point play)> soon;  // within the first 700 ms
        int page;
    } cases[] = {
        {"Play alone", [](AppHarness&, rt::Point) {}, 1},
        // The second tap of a double tap does not reach the chapter button behind Play...
        {"a double tap on Play",
         [](AppHarness& a, rt::Point play) {
             // This case and the next tap the same point and differ only in the wait, 120 ms
             // against 400, so they bracket the time in which the point is guarded.
             a.advance(120);
             a.tapAt(play.x, play.y);
         },
         1},
        // ...a tap there once the index has settled does.
        {"a later tap on the chapter behind Play",
         [](AppHarness& a, rt::Point play) {
             a.advance(400);
             a.tapAt(play.x, play.y);
         },
         22},
        {"a swipe at once", [](AppHarness& a, rt::Point) { a.swipe(100, 700, 500, 700); }, 2},
        {"two swipes",
         [](AppHarness& a, rt::Point) {
             a.advance(200);
             a.swipe(100, 700, 500, 700);
             a.swipe(100, 700, 500, 700);
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppHarness& a = start("Linux", false);
        a.advance(kFrameMs + 420);
        // The point is measured before the tap, because the cases use it again after the start
        // screen has gone.
        rt::Point play = a.centre("btnPlay");
        a.tapAt(play.x, play.y);
        ASSERT_EQ(a.state().mainLabel, "main");
        // From the reader's first frame on, not only once it is wired.
        a.frames(1);
        EXPECT_FALSE(visible(a, "btnPrev"));
        EXPECT_EQ(text(a, "txtPage"), "01");
        c.soon(a, play);
        // Carries the app past the wiring before the controls are compared.
        a.advance(800);
        ASSERT_EQ(page(a), c.page);
        EXPECT_EQ(text(a, "txtPage"), Lectern::pageLabel(c.page, 75));
        EXPECT_EQ(visible(a, "btnPrev"), c.page != 1);
        EXPECT_TRUE(visible(a, "btnNext"));
        // Wired: previous works from there.
        if (c.page > 1) {
            a.click("btnPrev");
            EXPECT_EQ(page(a), c.page - 1);
            EXPECT_EQ(text(a, "txtPage"), Lectern::pageLabel(c.page - 1, 75));
        }
    }
}

TEST_F(GesturesOnThePrimer, TheDiagnosticPanelLeavesTheBlankButtonFreeToHideIt) {
    AppHarness& a = start("Linux", false);
    a.frames(1);
    rt::Rect blank = a.node("btnBlank")->stageBounds();
    EXPECT_FALSE(visible(a, "txtStatus"));
    // Taps anywhere on the blank button flip the panel, shown or not.
    const double spots[][2] = {{0.5, 0.5}, {0.9, 0.1}, {0.9, 0.9}, {0.5, 0.2}, {0.1, 0.5}};
    bool shown = false;
    for (const auto& f : spots) {
        a.tapAt(blank.x + blank.w * f[0], blank.y + blank.h * f[1]);
        shown = !shown;
        EXPECT_EQ(visible(a, "txtStatus"), shown) << f[0] << "," << f[1];
        a.frames(1);
    }
    ASSERT_TRUE(visible(a, "txtStatus"));
    rt::Rect panel = a.node("txtStatus")->stageBounds();
    // A gap along either axis is enough, and edges that just touch count as apart.
    bool apart = panel.x >= blank.x + blank.w || blank.x >= panel.x + panel.w ||
                 panel.y >= blank.y + blank.h || blank.y >= panel.y + panel.h;
    EXPECT_TRUE(apart) << "the panel covers the blank button";
    // Play still opens the reader with the panel shown.
    a.advance(450);
    a.click("btnPlay");
    EXPECT_EQ(a.state().mainLabel, "main");
}

TEST_F(GesturesOnThePrimer, TheIndexsLastLineClearsTheBottomBarAtFullScroll) {
    AppHarness& a = start();
    rt::Node* list = a.node("mcCon.clip");
    // Several long swipes, each with time to settle, bring the list to its end whatever its exact
    // length.
    for (int i = 0; i < 4; ++i) {
        a.swipe(375, 1100, 375, 300, 4);
        a.frames(90);
    }
    // Whatever the list holds ends above the bar that the reader's bottom controls stand on.
    double bar = 1e9;
    // The smallest y is the highest top edge among the controls, which stands for the top of the
    // bar. With it at 1200 the last line may reach 1188 at most.
    for (const char* control : {"btnNext", "btnPrev", "btnPause", "mcLoop", "txtPage", "btnPage"})
        bar = std::min(bar, a.node(control)->stageBounds().y);
    rt::Node* last = list->childAt(list->numChildren() - 1);
    rt::Rect b = last->stageBounds();
    EXPECT_LE(b.y + b.h, bar - 12) << "the list's last line at " << b.y << ".." << b.y + b.h;
    // Rules out a pass from a list that never moved.
    EXPECT_LT(list->y(), -500) << "scrolled to its end";
}

}  // namespace
}  // namespace app::testing
