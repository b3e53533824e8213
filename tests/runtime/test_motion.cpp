#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "RuntimeFixture.h"
#include "runtime/KineticScroller.h"
#include "runtime/RadioGroup.h"

using namespace rt;
using rt::testing::World;

namespace {

// The closed form of the elastic ease-in from 0 to 1 (amplitude 1, period 0.3 d).
double elasticClosedForm(double u) {
    if (u <= 0) return 0;
    if (u >= 1) return 1;
    const double p = 0.3, s = p / 4;
    return -std::pow(2, 10 * (u - 1)) * std::sin(((u - 1) - s) * 2 * std::numbers::pi / p);
}

const char* kList = R"({
  "Root": {"kind": "clip", "children": [{"name": "list", "symbol": "Tall"}]},
  "Tall": {"kind": "clip", "children": [{"symbol": "Bar"}]},
  "Bar": {"kind": "shape", "items": [{"type": "rect", "x": 0, "y": 0, "w": 750, "h": 3000, "fill": "#000"}]}
})";

}  // namespace

TEST(Ease, ElasticInMatchesTheClosedForm) {
    for (double u : {0.0, 0.1, 0.25, 0.5, 0.7, 0.85, 0.95, 0.99, 1.0}) {
        EXPECT_NEAR(easeElasticIn(u * 500, 0, 1, 500), elasticClosedForm(u), 1e-12) << u;
    }
    // Fading out from full opacity mirrors it.
    EXPECT_NEAR(easeElasticIn(250, 1, -1, 500), 1 - elasticClosedForm(0.5), 1e-12);
    EXPECT_NEAR(easeExpoOut(250, 0, 1, 500), 1 - std::pow(2, -5), 1e-12);
    EXPECT_EQ(easeExpoOut(500, 0, 1, 500), 1);
}

TEST(Tweens, ReplacementAndOneCompletion) {
    World w;
    w.load(kList);
    auto list = w.at("list")->self();
    int firstDone = 0, secondDone = 0;
    list->setAlpha(0);
    w.stage->tween(list, TweenProp::Alpha, 1, 500, Ease::ElasticIn, [&] { ++firstDone; });
    w.frames(6);  // 100 ms
    EXPECT_NEAR(list->alpha(), elasticClosedForm(100.0 / 500), 1e-9);
    double from = list->alpha();
    w.stage->tween(list, TweenProp::Alpha, 0, 500, Ease::ElasticIn, [&] { ++secondDone; });
    w.frames(60);
    EXPECT_EQ(firstDone, 0);  // replaced: never completes
    EXPECT_EQ(secondDone, 1);
    EXPECT_EQ(list->alpha(), 0);
    EXPECT_NE(from, 0);
    w.frames(60);
    EXPECT_EQ(secondDone, 1);
}

TEST(Tweens, TweenOfARemovedNodeStopsQuietly) {
    World w;
    w.load(kList);
    int done = 0;
    w.stage->tween(w.at("list")->self(), TweenProp::X, 100, 500, Ease::Linear, [&] { ++done; });
    w.frames(3);
    w.at("list")->removeFromParent();
    w.frames(60);  // ASan would catch a write to the freed node
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(w.stage->needsFrames());
}

struct ScrollWorld : World {
    std::shared_ptr<KineticScroller> scroller;
    Node* list = nullptr;
    void setUp(double viewport = 1334) {
        load(kList);
        list = at("list");
        scroller = KineticScroller::create(*stage);
        KineticScroller::Config c;
        c.viewportHeight = viewport;
        scroller->setContent(list->self(), c);
    }
    void moveTo(double y) {
        stage->advanceTime(stage->now() + 16);
        scroller->drag(100, y);
    }
};

TEST(Scroller, FollowsPastHoldDistanceAndHalvesOvershoot) {
    ScrollWorld s;
    s.setUp();
    s.scroller->startDrag(100, 600);
    s.moveTo(605);
    EXPECT_EQ(s.list->y(), 0);  // within the hold distance
    s.moveTo(610);              // follows from here on
    s.moveTo(510);
    EXPECT_EQ(s.list->y(), -100);
    s.moveTo(810);  // 200 beyond the top: moves half as far
    EXPECT_EQ(s.list->y(), 100);
}

TEST(Scroller, AFollowingScrollerClaimsThePressUnderWay) {
    ScrollWorld s;
    s.setUp();
    s.stage->pointerDown(100, 600);
    s.scroller->startDrag(100, 600);
    s.moveTo(605);
    EXPECT_FALSE(s.stage->gestureClaimed());  // within the hold distance: anybody's gesture
    s.moveTo(620);
    EXPECT_TRUE(s.stage->gestureClaimed());
    s.stage->pointerUp(100, 620);
    s.scroller->fling();
    EXPECT_TRUE(s.stage->gestureClaimed());  // still known to the release's listeners
    s.stage->pointerDown(100, 600);
    EXPECT_FALSE(s.stage->gestureClaimed());
}

TEST(Scroller, FlingSettlesInsideTheRange) {
    struct Case {
        double toY;
        double expectMin, expectMax;
    } cases[] = {
        {1200, 0, 0},           // pulled down past the top: back to the top
        {-4000, -1666, -1666},  // thrown hard upwards: stops at the far end
    };
    for (auto& c : cases) {
        ScrollWorld s;
        s.setUp();
        s.scroller->startDrag(100, 600);
        for (int i = 1; i <= 10; ++i) s.moveTo(600 + (c.toY - 600) * i / 10.0);
        s.scroller->fling();
        s.frames(60);
        EXPECT_GE(s.list->y(), c.expectMin) << c.toY;
        EXPECT_LE(s.list->y(), c.expectMax) << c.toY;
        EXPECT_FALSE(s.scroller->active());
    }
}

TEST(Scroller, ShortContentDoesNotMoveAndPercentPositions) {
    ScrollWorld s;
    s.setUp(5000);
    s.scroller->startDrag(100, 600);
    for (int i = 1; i <= 5; ++i) s.moveTo(600 - 100 * i);
    s.scroller->fling();
    s.frames(60);
    EXPECT_EQ(s.list->y(), 0);

    ScrollWorld t;
    t.setUp();
    t.scroller->setPositionPercent(50, false);
    EXPECT_DOUBLE_EQ(t.list->y(), -833);
    t.scroller->setPositionPercent(0);
    t.frames(40);
    EXPECT_EQ(t.list->y(), 0);
}

TEST(Scroller, TheWheelStepsAtOnceInsideTheRange) {
    // The list is 3000 tall in a 1334 view: it moves from 0 to -1666.
    ScrollWorld s;
    s.setUp();
    struct Case {
        double notches, y;
    } cases[] = {
        {1, 0},         // already at the start
        {-1, -120},     // toward the user: on toward the end
        {-2.5, -420},   // a touchpad's fractions
        {0.5, -360},    // back toward the start
        {-100, -1666},  // a fast spin stops at the end
        {-1, -1666},   {100, 0},
    };
    for (const Case& c : cases) {
        s.scroller->wheel(c.notches);
        EXPECT_DOUBLE_EQ(s.list->y(), c.y) << c.notches;
        EXPECT_FALSE(s.scroller->active());
    }
    // Content no longer than its view does not move.
    ScrollWorld shortList;
    shortList.setUp(5000);
    shortList.scroller->wheel(-3);
    EXPECT_EQ(shortList.list->y(), 0);
}

TEST(Scroller, TheWheelStopsASettleAndLeavesADragAlone) {
    ScrollWorld s;
    s.setUp();
    // Pulled 200 past the top and let go: it settles back toward 0.
    s.scroller->startDrag(100, 600);
    for (int i = 1; i <= 10; ++i) s.moveTo(600 + 420 * i / 10.0);
    ASSERT_GT(s.list->y(), 0);
    s.scroller->fling();
    s.frames(3);
    ASSERT_TRUE(s.scroller->active());
    double settling = s.list->y();
    s.scroller->wheel(-1);
    EXPECT_FALSE(s.scroller->active());
    // From where it stood, held inside the range.
    EXPECT_DOUBLE_EQ(s.list->y(), std::clamp(settling - 120, -1666.0, 0.0));
    s.frames(30);
    EXPECT_DOUBLE_EQ(s.list->y(), std::clamp(settling - 120, -1666.0, 0.0));

    // While the finger holds the content, the wheel does not pull it away.
    s.scroller->startDrag(100, 600);
    s.moveTo(620);
    double held = s.list->y();
    s.scroller->wheel(-3);
    EXPECT_EQ(s.list->y(), held);
    s.scroller->fling();
    s.frames(60);
    double settled = s.list->y();
    s.scroller->wheel(-3);
    EXPECT_DOUBLE_EQ(s.list->y(), settled - 360);
}

TEST(RadioGroup, RelaysClicksAndReportsTheSelectedValue) {
    World w;
    w.load(R"({
      "Root": {"kind": "clip", "children": [
        {"name": "rb1", "symbol": "Rb5", "x": 0}, {"name": "rb2", "symbol": "Rb10", "x": 200}]},
      "Rb5": {"kind": "clip", "frames": 2, "labels": {"off": 1, "on": 2}, "props": {"value": "5 USD"},
              "children": [{"symbol": "Dot"}]},
      "Rb10": {"kind": "clip", "frames": 2, "labels": {"off": 1, "on": 2}, "props": {"value": "10 USD"},
               "children": [{"symbol": "Dot"}]},
      "Dot": {"kind": "shape", "items": [{"type": "rect", "x": 0, "y": 0, "w": 100, "h": 100, "fill": "#000"}]}
    })");
    RadioGroup group("colorGrp");
    std::vector<std::string> relayed;
    group.onClick = [&](Event&) { relayed.push_back(group.selectedValue()); };
    group.addButton(std::static_pointer_cast<Clip>(w.at("rb1")->self()));
    group.addButton(std::static_pointer_cast<Clip>(w.at("rb2")->self()));
    EXPECT_EQ(group.selectedValue(), "");
    for (double x : {250.0, 50.0}) {
        w.stage->pointerDown(x, 50);
        w.stage->pointerUp(x, 50);
    }
    EXPECT_EQ(relayed, (std::vector<std::string>{"10 USD", "5 USD"}));
    EXPECT_EQ(w.at<Clip>("rb1")->currentFrameLabel(), "on");
    EXPECT_EQ(w.at<Clip>("rb2")->currentFrameLabel(), "off");
}
