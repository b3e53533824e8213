/*
 * Loads small JSON scenes into a World, drives the stage by hand with pointer, wheel, time and
 * frame calls, and checks which listeners ran, in what order and how often. Pointer and wheel
 * input is aimed by stage coordinates: the node found there is the target, and the event passes
 * from it through its ancestors to the stage. Listeners are told apart by event type and key, and
 * those on the stage also take a weak reference to an owner node. Worlds are built inside the
 * tests, so no listener, timer or press carries over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RuntimeFixture.h"
#include "runtime/Button.h"

using namespace rt;
using rt::testing::World;

namespace {

// In stage units back covers 0..1000 both ways, box 100..200 and btn 400..500. So (150, 150) meets
// box and back, (450, 450) meets btn and back, and (900, 900) meets back alone; moving or resizing
// a symbol changes what the tests hit.
const char* kSymbols = R"({
  "Root": {"kind": "clip", "children": [
    {"name": "back", "symbol": "Square", "x": 0, "y": 0, "scaleX": 10, "scaleY": 10},
    {"name": "box", "symbol": "Holder", "x": 100, "y": 100},
    {"name": "btn", "symbol": "Btn", "x": 400, "y": 400}
  ]},
  "Holder": {"kind": "clip", "children": [{"name": "inner", "symbol": "Holder2"}]},
  "Holder2": {"kind": "clip", "children": [{"name": "sq", "symbol": "Square"}]},
  "Square": {"kind": "shape", "items": [{"type": "rect", "x": 0, "y": 0, "w": 100, "h": 100, "fill": "#000"}]},
  "Btn": {"kind": "button", "up": [{"symbol": "Square"}]}
})";

}  // namespace

TEST(Events, HitTestFindsTopmostInteractiveNode) {
    World w;
    w.load(kSymbols);
    // A shape is never the target: its nearest clip is.
    EXPECT_EQ(w.stage->hitTest(150, 150), w.at("box.inner"));
    EXPECT_EQ(w.stage->hitTest(450, 450), w.at("btn"));
    EXPECT_EQ(w.stage->hitTest(900, 900), w.root());  // the backdrop square belongs to the root
    w.at("box")->setVisible(false);
    EXPECT_EQ(w.stage->hitTest(150, 150), w.root());
}

TEST(Events, DeliveryRunsTargetThenAncestorsThenStage) {
    World w;
    w.load(kSymbols);
    std::vector<std::string> order;
    auto rec = [&](const char* who) { return [&order, who](Event&) { order.push_back(who); }; };
    // The stage listener is added first and must still run last: the order comes from the tree,
    // not from registration.
    w.stage->addEventListener(EventType::PointerDown, "s", rec("stage"), w.root()->weak());
    w.at("box")->addEventListener(EventType::PointerDown, "h", rec("box"));
    w.at("box.inner")->addEventListener(EventType::PointerDown, "h", rec("inner"));
    w.root()->addEventListener(EventType::PointerDown, "h", rec("root"));
    w.stage->pointerDown(150, 150);
    EXPECT_EQ(order, (std::vector<std::string>{"inner", "box", "root", "stage"}));
}

TEST(Events, AWheelGoesToWhatIsUnderThePointerWithItsNotches) {
    World w;
    w.load(kSymbols);
    std::vector<std::string> heard;
    // Gives lines such as "box inner -2.000000": std::to_string writes six decimals, and the
    // target stays inner while box is the one hearing the event.
    auto rec = [&](const char* who) {
        return [&heard, who](Event& e) {
            std::string target = e.target ? e.target->name() : "none";
            heard.push_back(std::string(who) + " " + target + " " + std::to_string(e.wheel));
        };
    };
    w.at("box")->addEventListener(EventType::Wheel, "h", rec("box"));
    w.at("btn")->addEventListener(EventType::Wheel, "h", rec("btn"));
    w.stage->addEventListener(EventType::Wheel, "s", rec("stage"), w.root()->weak());
    struct Case {
        double x, y, notches;
        std::vector<std::string> heard;
    } cases[] = {
        {150, 150, -2, {"box inner -2.000000", "stage inner -2.000000"}},
        {450, 450, 0.5, {"btn btn 0.500000", "stage btn 0.500000"}},
        {900, 900, 1, {"stage  1.000000"}},  // the root, which has no name
    };
    for (const Case& c : cases) {
        heard.clear();
        w.stage->wheel(c.x, c.y, c.notches);
        EXPECT_EQ(heard, c.heard) << c.x << "," << c.y;
    }
    // Pointer listeners hear nothing of it.
    int downs = 0;
    w.at("box")->addEventListener(EventType::PointerDown, "d", [&](Event&) { ++downs; });
    w.stage->wheel(150, 150, 1);
    EXPECT_EQ(downs, 0);
    EXPECT_FALSE(w.stage->pointerPressed());
}

TEST(Events, KeyedListenerAttachedTwiceFiresOnce) {
    World w;
    w.load(kSymbols);
    int clicks = 0, stageUps = 0;
    // Every round makes new lambdas, which cannot be compared, so the key is what marks them as
    // the same listener. One removal is then enough to silence the button.
    for (int i = 0; i < 3; ++i) {
        w.at("btn")->addEventListener(EventType::Click, "playHandler", [&](Event&) { ++clicks; });
        w.stage->addEventListener(
            EventType::PointerUp, "upHandler", [&](Event&) { ++stageUps; }, w.root()->weak());
    }
    w.stage->pointerDown(450, 450);
    w.stage->pointerUp(450, 450);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(stageUps, 1);
    w.at("btn")->removeEventListener(EventType::Click, "playHandler");
    w.stage->pointerDown(450, 450);
    w.stage->pointerUp(450, 450);
    EXPECT_EQ(clicks, 1);
}

TEST(Events, ClickNeedsDownAndUpOnTheSameTarget) {
    World w;
    w.load(kSymbols);
    int clicks = 0;
    w.at("btn")->addEventListener(EventType::Click, "c", [&](Event&) { ++clicks; });
    // Two half clicks, down on btn and up on box.inner, then the reverse. The second release on
    // btn must not complete the first press.
    w.stage->pointerDown(450, 450);
    w.stage->pointerUp(150, 150);
    w.stage->pointerDown(150, 150);
    w.stage->pointerUp(450, 450);
    EXPECT_EQ(clicks, 0);
    auto* btn = w.at<Button>("btn");
    w.stage->pointerDown(450, 450);
    EXPECT_EQ(btn->state(), Button::State::Down);
    w.stage->pointerUp(451, 451);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(btn->state(), Button::State::Over);
}

namespace {

// A link: a clip with its face and a label inside it, placed at (200, 200), 300 x 100. Like the
// outreach links, it grows to 1.1 around its corner while pressed.
const char* kLink = R"({
  "Root": {"kind": "clip", "children": [
    {"name": "back", "symbol": "Square", "x": 0, "y": 0, "scaleX": 10, "scaleY": 10},
    {"name": "link", "symbol": "Link", "x": 200, "y": 200}
  ]},
  "Link": {"kind": "clip", "children": [{"name": "face", "symbol": "Face"}]},
  "Face": {"kind": "clip", "children": [
    {"symbol": "Wide"},
    {"name": "label", "symbol": "Label", "x": 60, "y": 0}
  ]},
  "Label": {"kind": "clip", "children": [{"symbol": "Square", "scaleX": 2.2, "scaleY": 0.9}]},
  "Wide": {"kind": "shape", "items": [{"type": "rect", "x": 0, "y": 0, "w": 300, "h": 100, "fill": "#000"}]},
  "Square": {"kind": "shape", "items": [{"type": "rect", "x": 0, "y": 0, "w": 100, "h": 100, "fill": "#000"}]}
})";

struct Gesture {
    const char* what;
    std::vector<Point> path;  // down at the first point, moves through the middle, up at the last
    int clicks;
};

}  // namespace

// The link spans 200..500 by 200..300 at the press and 200..530 by 200..310 once grown. A press at
// (495, 240) is 295 across, beyond the label's 60..280, so it meets the face; after growing, the
// same point is 295 / 1.1, about 268, and lies on the label, yet the face must get its click. A
// release at (520, 250) is on the grown link but outside where it stood, so it does not count
// although it is only 40 from the press.
TEST(Events, AClickIsATapInsideWhereTheTargetStoodAtThePress) {
    const Gesture gestures[] = {
        {"tap in the middle", {{350, 250}, {350, 250}}, 1},
        // The press feedback pushes the label under these points; the face was pressed.
        {"tap at the right edge", {{495, 240}, {495, 240}}, 1},
        {"tap at the bottom edge", {{400, 295}, {400, 295}}, 1},
        {"tap at the left edge", {{203, 250}, {203, 250}}, 1},
        {"wobble of 50 and back", {{350, 250}, {400, 250}, {350, 300}, {350, 250}}, 1},
        {"release 40 aside, still on the link", {{350, 250}, {390, 250}}, 1},
        {"stray of 51 and back", {{350, 250}, {401, 250}, {350, 250}}, 0},
        {"swipe of 150 along the link", {{220, 250}, {295, 250}, {370, 250}}, 0},
        {"drag of 51 upwards", {{350, 290}, {350, 239}}, 0},
        {"press on the link, release beside it", {{480, 250}, {520, 250}}, 0},
        {"press beside the link, release on it", {{520, 250}, {480, 250}}, 0},
    };
    // A pointer 50 away from the press is tolerated and one 51 away is not, even if it comes back.
    // Travel is not summed: the wobble covers well over 100 in all and still clicks.
    for (const Gesture& g : gestures) {
        World w;
        w.load(kLink);
        Node* link = w.at("link");
        link->addEventListener(EventType::PointerDown, "grow", [link](Event&) {
            link->setScaleX(1.1);
            link->setScaleY(1.1);
        });
        link->addEventListener(EventType::PointerUp, "shrink", [link](Event&) {
            link->setScaleX(1);
            link->setScaleY(1);
        });
        int clicks = 0;
        w.at("link.face")->addEventListener(EventType::Click, "open", [&](Event&) { ++clicks; });
        w.stage->pointerDown(g.path.front().x, g.path.front().y);
        // A two-point path sends no move, as 1 + 1 < 2 is false, so there the release alone must
        // show how far the pointer went.
        for (size_t i = 1; i + 1 < g.path.size(); ++i)
            w.stage->pointerMove(g.path[i].x, g.path[i].y);
        w.stage->pointerUp(g.path.back().x, g.path.back().y);
        EXPECT_EQ(clicks, g.clicks) << g.what;
    }
}

TEST(Events, AButtonWithOnlyAHitAreaIsClickedWhereverItCanBeHit) {
    World w;
    w.load(R"({
      "Root": {"kind": "clip", "children": [{"name": "blank", "symbol": "Blank", "x": 0, "y": 600}]},
      "Blank": {"kind": "button", "up": [], "hit": [{"symbol": "Square"}]},
      "Square": {"kind": "shape", "items": [{"type": "rect", "x": 0, "y": 0, "w": 120, "h": 120, "fill": "#00000000"}]}
    })");
    int clicks = 0;
    w.at("blank")->addEventListener(EventType::Click, "c", [&](Event&) { ++clicks; });
    // Both points lie in the 120 by 120 hit square at (0, 600). Its fill is fully transparent and
    // the up state is empty, so the click depends on the shape's area and not on anything visible.
    w.stage->pointerDown(10, 610);
    w.stage->pointerUp(50, 650);
    EXPECT_EQ(clicks, 1);
}

TEST(Events, HandlerRemovingItsOwnNodeOrParentIsSafe) {
    // Run under ASan: a handler that frees what the dispatcher walks would be reported.
    for (const char* victim : {"box.inner", "box"}) {
        World w;
        w.load(kSymbols);
        int after = 0;
        std::string v = victim;
        // Removing the victim takes the target out of the tree in both rounds, so the setX below
        // would touch freed memory if the dispatch did not keep the node alive.
        w.at("box.inner")->addEventListener(EventType::Click, "kill", [&w, v](Event& e) {
            w.at(v)->removeFromParent();
            e.target->setX(5);  // still alive while its handler runs
        });
        // box comes after box.inner on the path, so this runs once the removal is done, even when
        // box itself was removed.
        w.at("box")->addEventListener(EventType::Click, "after", [&](Event& e) {
            ++after;
            EXPECT_EQ(e.currentTarget->name(), "box");
        });
        w.stage->pointerDown(150, 150);
        w.stage->pointerUp(150, 150);
        EXPECT_EQ(after, 1) << victim;  // the path was fixed at the press
        EXPECT_EQ(w.at("box.inner"), nullptr);
    }
}

TEST(Events, StageListenerDiesWithItsOwner) {
    World w;
    w.load(kSymbols);
    int ups = 0;
    // box is the owner here, not the target: the releases at (10, 10) fall outside it, and they
    // arrive without a press.
    w.stage->addEventListener(
        EventType::PointerUp, "u", [&](Event&) { ++ups; }, w.at("box")->weak());
    w.stage->pointerUp(10, 10);
    w.at("box")->removeFromParent();  // the last reference goes
    w.stage->pointerUp(10, 10);
    EXPECT_EQ(ups, 1);
    EXPECT_FALSE(w.stage->hasEventListener(EventType::PointerUp, "u"));
}

TEST(Timers, FireInOrderOnceAndNeverForRemovedNodes) {
    World w;
    w.load(kSymbols);
    std::vector<std::string> fired;
    // Set out of order on purpose. 50 and 50b are due together and must fire in the order they
    // were set, with the 400 timer set between them.
    w.stage->setTimeout(700, w.root()->weak(), [&] { fired.push_back("700"); });
    w.stage->setTimeout(50, w.root()->weak(), [&] { fired.push_back("50"); });
    w.stage->setTimeout(400, w.at("box")->weak(), [&] { fired.push_back("box"); });
    w.stage->setTimeout(50, w.root()->weak(), [&] { fired.push_back("50b"); });
    w.stage->advanceTime(49);
    EXPECT_TRUE(fired.empty());
    w.stage->advanceTime(50);
    EXPECT_EQ(fired, (std::vector<std::string>{"50", "50b"}));
    // box goes before its timer is due, so that callback is dropped. It must leave the queue too,
    // or pendingTimers() would not end at 0.
    w.at("box")->removeFromParent();
    w.stage->advanceTime(1000);
    EXPECT_EQ(fired, (std::vector<std::string>{"50", "50b", "700"}));
    w.stage->advanceTime(5000);
    EXPECT_EQ(fired.size(), 3u);
    EXPECT_EQ(w.stage->pendingTimers(), 0u);
}

TEST(Frames, DisplayedFrameOrderAndNoDrawWhenNothingChanged) {
    World w;
    w.load(R"({
      "Root": {"kind": "clip", "frames": 1, "children": [{"name": "anim", "symbol": "Anim"}]},
      "Anim": {"kind": "clip", "frames": 3, "actions": {"3": ["stop"]},
               "children": [{"symbol": "Dot"}]},
      "Dot": {"kind": "shape", "items": [{"type": "circle", "cx": 20, "cy": 20, "r": 10, "fill": "#ff0000"}]}
    })");
    std::vector<std::string> order;
    int draws = 0;
    w.stage->onDraw = [&] { ++draws; };
    auto* anim = w.at<Clip>("anim");
    w.stage->addEnterFrame("check", w.root()->weak(), [&] {
        order.push_back("listener saw frame " + std::to_string(anim->currentFrame()));
    });
    w.frames(1);
    EXPECT_EQ(order.back(), "listener saw frame 2");  // clips advance before listeners run
    w.frames(5);
    // anim has reached frame 3 and stopped by now, so this count is a baseline: ten idle frames
    // add nothing, and one setX adds exactly one draw.
    int before = draws;
    w.frames(10);
    EXPECT_EQ(draws, before);  // stopped and unchanged: nothing drawn
    anim->setX(3);
    w.frames(1);
    EXPECT_EQ(draws, before + 1);
}
