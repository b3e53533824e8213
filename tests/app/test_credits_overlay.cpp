#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "app/Constants.h"
#include "app/ui/TapGuard.h"
#include "runtime/render/Renderer.h"
#include "test_credits_support.h"

namespace app::testing::credits {
namespace {

using Kind = platform::ExternalEvent::Kind;

struct CreditsOverlay : ::testing::Test {
    AppHarness app{fixture(), pastTheGate};
    void SetUp() override {
        openWiredReader(app);
        // The returned events are dropped on purpose: this empties the recorder, as takeLog()
        // below empties the log.
        opened(app);
        app.takeLog();
    }
    // Help, then the first displayed frame of the overlay.
    CreditsScreen* open() {
        app.click("btnHelp");
        app.frames(1);
        // The pointer is borrowed from the session's record, so it must not be followed after a
        // fade has removed the overlay; comparing it is all the later checks do.
        return overlay(app);
    }
};

TEST_F(CreditsOverlay, HelpWhileFadingOutOpensNoSecondOverlay) {
    CreditsScreen* first = open();
    ASSERT_NE(first, nullptr);
    app.advance(600);
    EXPECT_DOUBLE_EQ(first->alpha(), 1);
    tapChild(app, "mcHead");
    app.advance(250);
    // The leaving overlay takes the tap: help is not asked again, and nothing opens.
    app.click("btnHelp");
    EXPECT_EQ(overlay(app), first);
    EXPECT_EQ(overlaysOnStage(app), 1);
    // Help asked while the overlay stands is refused with the log line.
    rt::Event none;
    app.lectern()->gotoCreditsHandler(none);
    EXPECT_EQ(overlaysOnStage(app), 1);
    auto log = app.takeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "window is not nulls"), log.end());

    app.advance(300 + TapGuard::kGuardMs);
    EXPECT_EQ(app.session().creditWindow, nullptr);
    EXPECT_EQ(overlaysOnStage(app), 0);
    // Once closed, help opens a new one.
    EXPECT_NE(open(), nullptr);
    EXPECT_EQ(overlaysOnStage(app), 1);
}

TEST_F(CreditsOverlay, RepeatedCloseTapsRemoveOnceAfterTheLastFade) {
    CreditsScreen* first = open();
    app.advance(600);
    // The first tap starts the fade; taps during it neither restart it nor reach the reader.
    tapChild(app, "mcHead");
    for (const char* target : {"pic1", "pic2", "mcBg"}) {
        app.advance(100);
        tapChild(app, target);
        EXPECT_EQ(overlay(app), first) << target;
    }
    app.advance(250);
    EXPECT_EQ(app.session().creditWindow, nullptr);
    EXPECT_EQ(overlaysOnStage(app), 0);

    // A stale end step of an earlier fade must never empty the next overlay's record.
    CreditsScreen* second = open();
    ASSERT_NE(second, nullptr);
    app.advance(2000);
    EXPECT_EQ(overlay(app), second);
    EXPECT_EQ(overlaysOnStage(app), 1);
}

TEST_F(CreditsOverlay, CloseDuringFadeInFadesOutFromTheOpacityReached) {
    CreditsScreen* o = open();
    app.advance(100);
    app.namedKey("escape");
    app.advance(480);
    EXPECT_EQ(overlay(app), o);
    app.advance(60);
    EXPECT_EQ(app.session().creditWindow, nullptr);
}

struct DelayedButton {
    const char* name;
    Kind kind;
};

TEST_F(CreditsOverlay, ButtonsWorkOnlyOnceTheOverlayIsShown) {
    CreditsScreen* o = open();
    app.advance(150);
    const DelayedButton delayed[] = {{"btnShareToFriends", Kind::Share},
                                     {"btnRateUs", Kind::Rate},
                                     {"btnSendFeedback", Kind::Mail},
                                     {"btnOurWork", Kind::Url}};
    for (auto& b : delayed) tapChild(app, b.name);
    // Mail is wired from the start, yet takes no tap while the overlay fades in.
    tapChild(app, "btnMail");
    EXPECT_TRUE(opened(app).empty());
    app.advance(60);
    EXPECT_TRUE(o->listenersAdded());
    for (auto& b : delayed) tapChild(app, b.name);
    EXPECT_TRUE(opened(app).empty());

    app.advance(CreditsScreen::kFadeMs);
    tapChild(app, "btnMail");
    auto events = opened(app);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].url, "mailto:" + app.session().constants.strEmail);
    EXPECT_EQ(events[0].window, "_blank");
    for (auto& b : delayed) {
        tapChild(app, b.name);
        events = opened(app);
        ASSERT_EQ(events.size(), 1u) << b.name;
        EXPECT_EQ(events[0].kind, b.kind) << b.name;
    }
    // None of the actions closes the overlay.
    app.advance(1000);
    ASSERT_NE(overlay(app), nullptr);
    EXPECT_DOUBLE_EQ(overlay(app)->alpha(), 1);
}

TEST_F(CreditsOverlay, ATapBeforeItIsShownIsSwallowedAndEscapeClosesIt) {
    CreditsScreen* o = open();
    app.advance(50);
    EXPECT_FALSE(o->listenersAdded());
    tapChild(app, "mcBg");
    app.advance(550);
    EXPECT_EQ(overlay(app), o);
    tapChild(app, "mcBg");
    app.advance(550);
    EXPECT_EQ(app.session().creditWindow, nullptr);
    // A key is no stray tap: it closes an overlay still fading in.
    CreditsScreen* second = open();
    app.advance(50);
    app.namedKey("escape");
    app.advance(550);
    EXPECT_NE(overlay(app), second);
    EXPECT_EQ(app.session().creditWindow, nullptr);
}

TEST_F(CreditsOverlay, OurWorkAndFeedbackUseTheSettings) {
    open();
    app.advance(CreditsScreen::kFadeMs + 20);
    tapChild(app, "btnOurWork");
    tapChild(app, "btnSendFeedback");
    auto events = opened(app);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].url, app.session().constants.FB_APPS_URL);
    EXPECT_EQ(events[0].window, "_blank");
    EXPECT_EQ(events[1].subject, app.session().constants.strAppName);
    EXPECT_EQ(events[1].body, "");
    EXPECT_EQ(events[1].to, app.session().constants.strEmail);
}

TEST_F(CreditsOverlay, SwipeAcrossTheOverlayStillTurnsThePage) {
    open();
    app.advance(600);
    ASSERT_EQ(app.clip("mcCon")->currentFrame(), 1);
    // A swipe to the right goes forward, here from page 1 to 2, even with the overlay fully opaque
    // on top.
    app.swipe(100, 500, 400, 520);
    EXPECT_EQ(app.clip("mcCon")->currentFrame(), 2);
}

TEST_F(CreditsOverlay, SnapshotShowsTheReaderAndIsSentUnchanged) {
    app.clip("mcCon")->gotoAndStop(2);
    app.lectern()->refreshPage();
    app.frames(1);
    rt::Image reader = rt::render::renderStage(app.stage(), 1.0, {1, 1, 1, 1});

    CreditsScreen* o = open();
    ASSERT_NE(o->snapshot(), nullptr);
    const rt::Image& shot = *o->snapshot();
    ASSERT_EQ(shot.width, 750);
    ASSERT_EQ(shot.height, 1334);
    // The overlay's green background covers this point once it is opaque.
    uint8_t r, g, b, a, rr, rg, rb, ra;
    shot.rgbaAt(375, 500, r, g, b, a);
    reader.rgbaAt(375, 500, rr, rg, rb, ra);
    EXPECT_EQ(std::tie(r, g, b), std::tie(rr, rg, rb));
    EXPECT_GT(b, g);  // page 2 is blue

    // The page beneath changes; both shares carry this opening's picture.
    app.clip("mcCon")->gotoAndStop(1);
    app.advance(CreditsScreen::kFadeMs + 20);
    tapChild(app, "btnShareToFriends");
    tapChild(app, "btnShareToFriends");
    auto events = opened(app);
    ASSERT_EQ(events.size(), 2u);
    for (auto& e : events) {
        EXPECT_TRUE(e.hasImage);
        EXPECT_EQ(e.imageWidth, 750);
        EXPECT_EQ(e.imageHeight, 1334);
    }
    EXPECT_EQ(o->snapshot().get(), &shot);
}

}  // namespace
}  // namespace app::testing::credits
