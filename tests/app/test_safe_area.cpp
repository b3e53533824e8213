// A notch, a home bar or rounded sides take part of the display: everything of the reader (its
// page with title, ribbon, bookmarks button and cards, and both bars' controls) stays inside
// what is left, and every control there still takes its own taps.
#include <gtest/gtest.h>

#include <sstream>

#include "runtime/Button.h"
#include "test_shell_support.h"

namespace app::testing {
namespace {

// Units by which the paper may reach above the top bar's lower edge. The room in the page test
// starts that much higher and is that much taller, so its lower edge stays exactly at the bottom
// bar's top.
constexpr double kTuck = 2;

// Held in the order top, right, bottom, left, which the positional values at the end of the file
// rely on: {88, 0, 68, 0} takes 88 off the top and 68 off the bottom.
struct Insets {
    double top, right, bottom, left;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case is reported with its four
// insets instead of raw bytes.
void PrintTo(const Insets& i, std::ostream* os) {
    *os << i.top << "," << i.right << "," << i.bottom << "," << i.left;
}

// A shared edge counts as inside, and each side may stand out by up to half a unit, so fractions
// from scaling do not fail a test.
bool inside(const rt::Rect& inner, const rt::Rect& outer) {
    constexpr double kSlack = 0.5;
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
           inner.x + inner.w <= outer.x + outer.w + kSlack &&
           inner.y + inner.h <= outer.y + outer.h + kSlack;
}

// The comparisons are strict: rectangles that merely share an edge do not overlap.
bool overlap(const rt::Rect& a, const rt::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Climbs from `inner` to the root. A node is within itself, and a null `inner` gives false.
bool within(const rt::Node* inner, const rt::Node* outer) {
    for (const rt::Node* n = inner; n; n = n->parent())
        if (n == outer) return true;
    return false;
}

std::string show(const rt::Rect& r) {
    std::ostringstream o;
    o << "[" << r.x << "," << r.y << " " << r.w << "x" << r.h << "]";
    return o.str();
}

const char* const kBarControls[] = {"btnBack",  "btnHelp", "btnClose", "btnNext",
                                    "btnPause", "mcLoop",  "btnPage",  "btnPrev"};

class SafeAreaReader : public ::testing::TestWithParam<Insets> {
  protected:
    // A skip here leaves `app` null, and GoogleTest then does not run the test's body.
    void SetUp() override {
        if (!AppHarness::realBundleBuilt()) GTEST_SKIP() << "the primer's bundle is not built";
        Insets in = GetParam();
        app = std::make_unique<AppHarness>(AppHarness::realBundle(),
                                           [&](platform::HeadlessConfig& c) {
                                               c.safeArea = {in.top, in.right, in.bottom, in.left};
                                           });
        app->advance(500);
        app->click("btnPlay");
        app->advance(800);
        double w = app->stage().width(), h = app->stage().height();
        // Insets of 47, 44, 34, 44 give x 44, y 47, a width of w - 88 and a height of h - 81.
        safe = {in.left, in.top, w - in.left - in.right, h - in.top - in.bottom};
    }
    void toPage(int p) {
        app->clip("mcCon")->gotoAndStop(p);
        app->lectern()->refreshPage();
        app->advance(400);
    }
    void expectTappable(const std::string& path) {
        SCOPED_TRACE(path);
        rt::Node* n = app->node(path);
        ASSERT_NE(n, nullptr);
        expectTappable(*n);
    }
    // The hit may be a child of the control, such as its artwork, so a descendant at the centre
    // counts as the control itself.
    void expectTappable(rt::Node& n) {
        rt::Rect b = n.stageBounds();
        EXPECT_TRUE(inside(b, safe)) << n.name() << " " << show(b) << " outside " << show(safe);
        rt::Node* hit = app->stage().hitTest(b.x + b.w / 2, b.y + b.h / 2);
        EXPECT_TRUE(hit && within(hit, &n))
            << n.name() << ": its centre reaches " << (hit ? hit->name() : std::string("nothing"));
    }
    // A hidden node ends the descent, so its children are not checked either.
    void expectItemsTappable(rt::Node& n) {
        if (!n.visible()) return;
        if (n.hasEventListener(rt::EventType::Click, "playBtnHandler")) expectTappable(n);
        for (auto& c : n.children()) expectItemsTappable(*c);
    }
    std::unique_ptr<AppHarness> app;
    rt::Rect safe;
};

TEST_P(SafeAreaReader, EveryBarControlIsInsideAndTakesItsTaps) {
    // A page between the first and the last, so that btnPrev and btnNext both show.
    toPage(3);
    for (const char* path : kBarControls) expectTappable(path);
    // The page number is read, not tapped: no control covers it.
    rt::Rect label = app->node("txtPage")->stageBounds();
    EXPECT_TRUE(inside(label, safe)) << show(label);
    for (const char* path : kBarControls)
        EXPECT_FALSE(overlap(label, app->node(path)->stageBounds())) << path;
}

TEST_P(SafeAreaReader, ThePageStandsBetweenTheBarsInsideTheSafeArea) {
    for (int p : {3, 16, 40, 75}) {
        SCOPED_TRACE("page " + std::to_string(p));
        toPage(p);
        rt::Rect top = app->node("mcBars.mcTopBar")->stageBounds();
        rt::Rect bottom = app->node("mcBars.mcBottomBar")->stageBounds();
        // The bars' bounds take in their edge colour, beyond their outer edges; the page's paper
        // tucks a line under the top bar's stripe.
        rt::Rect room{safe.x, top.y + top.h - kTuck, safe.w, bottom.y - (top.y + top.h) + kTuck};
        rt::Rect page = app->node("mcCon")->stageBounds();
        EXPECT_TRUE(inside(page, room)) << show(page) << " outside " << show(room);
        expectItemsTappable(*app->node("mcCon"));
        expectTappable("mcCon.mcBookMe.btnBookmarks");
        expectTappable("mcCon.mcBookMe.mcBookMark");
    }
}

INSTANTIATE_TEST_SUITE_P(Insets, SafeAreaReader,
                         ::testing::Values(Insets{0, 0, 0, 0}, Insets{88, 0, 68, 0},
                                           Insets{0, 44, 0, 44}, Insets{47, 44, 34, 44},
                                           Insets{0, 0, 34, 0}, Insets{120, 0, 0, 0}));

}  // namespace
}  // namespace app::testing
