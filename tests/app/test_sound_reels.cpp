/*
 * Drives the app's sound through taps and direct calls, then steps frames and compares the sound
 * events that were recorded. A segment starts at a label on a reel clip; when its end frame is
 * reached, the page, the loop flag and the session's chosen segment decide whether it repeats,
 * waits there or rewinds. Taking the events also empties the list, so many tests first discard
 * what their setup caused. The later tests cover stopping, the loop switch, the exercise
 * recording, page turns, and when decoding and drawing take place.
 */
#include <gtest/gtest.h>

#include "app/ui/TapGuard.h"
#include "test_sound_fixture.h"

using app::Lectern;
using app::SoundReel;
using app::testing::AppHarness;
using app::testing::SoundReader;
using Events = std::vector<std::string>;

namespace {

// Each fixture segment is three frames long; a tap lands between frames, so its end frame
// comes two displayed frames later.
constexpr int kToEnd = 2;

TEST(SoundReel, LoopingEndRepeatsTheSegmentNamedByFrameStr) {
    SoundReader app;
    app.page(2);
    app.sounds();
    app.click("mcCon.mcPanel.btnCon1.btn3");
    EXPECT_EQ(app.sounds(), (Events{"stopAll", "play sndThree:_3"}));
    EXPECT_EQ(app.session().sound.segment, "_3");

    app.frames(kToEnd);
    EXPECT_EQ(app.sounds(), (Events{"stopAll", "play sndThree:_3"}));
    rt::Clip* reel = app.clip("mcCon.mcSound1");
    EXPECT_EQ(reel->currentFrame(), reel->frameOfLabel("_3"));
    EXPECT_TRUE(reel->isPlaying());

    // What repeats is the session's choice, not what the reel last played.
    app.session().sound.segment = "_1";
    // Three frames reach the end once more but are too few for a second repeat, so exactly one new
    // pair of events is expected.
    app.frames(3);
    EXPECT_EQ(app.sounds(), (Events{"stopAll", "play sndThree:_1"}));
}

TEST(SoundReel, WithTheLoopOffASegmentPlaysOnceAndWaitsOnItsEndFrame) {
    SoundReader app;
    app.page(2);
    app.click("mcLoop");
    app.frames(1);
    ASSERT_FALSE(app.session().sound.looping);
    app.sounds();
    app.click("mcCon.mcPanel.btnCon1.btn2");
    // Ten frames beyond the end leave room for several repeats to show up if the loop flag were
    // ignored.
    app.frames(kToEnd + 10);
    EXPECT_EQ(app.sounds(), (Events{"stopAll", "play sndThree:_2"}));
    rt::Clip* reel = app.clip("mcCon.mcSound1");
    // A three-frame segment that starts at frame n ends at n + 2, and the reel stays there instead
    // of running into the next label.
    EXPECT_EQ(reel->currentFrame(), reel->frameOfLabel("_2") + 2);
    EXPECT_FALSE(reel->isPlaying());

    // Turning the loop back on restarts nothing; the next tap does.
    app.click("mcLoop");
    app.frames(3);
    EXPECT_TRUE(app.session().sound.looping);
    EXPECT_EQ(app.sounds(), Events{});
}

// Whether a segment repeats also depends on its own end: on this page the last segment stops for
// good although the loop flag was left on, while the first one loops.
TEST(SoundReel, PlainEndPlaysOnceWithTheLoopOnWhileTheSegmentBeforeItRepeats) {
    SoundReader app;
    app.page(3);
    app.sounds();
    app.click("mcCon.mcPanel.mcBtnCon.btn2");
    app.frames(kToEnd + 10);
    EXPECT_EQ(app.sounds(), (Events{"stopAll", "play sndPlain:_2"}));
    rt::Clip* reel = app.clip("mcCon.mcSound1");
    EXPECT_EQ(reel->currentFrame(), reel->totalFrames());
    EXPECT_FALSE(reel->isPlaying());

    app.click("mcCon.mcPanel.mcBtnCon.btn1");
    app.frames(kToEnd + 1);
    EXPECT_EQ(app.sounds(), (Events{"stopAll", "play sndPlain:_1", "stopAll", "play sndPlain:_1"}));
}

// The expected outcome when segment _5 ends. No case sets both repeats and rewound, because a
// repeat leaves the reel on its label and a rewind leaves it on frame 1.
struct AlphabetCase {
    int page;
    bool looping;
    bool repeats;
    bool rewound;  // else it waits on the end frame
};

class AlphabetEnd : public ::testing::TestWithParam<AlphabetCase> {};

TEST_P(AlphabetEnd, RepeatsExceptOnTheGamePage) {
    const AlphabetCase c = GetParam();
    SoundReader app;
    app.page(c.page);
    app.session().sound.looping = c.looping;
    rt::Clip* alif = app.clip("mcAlifBaTaSnd");
    // The segment is started by a direct call and not by a tap, so the session's choice, which is
    // what a repeat plays, is set by hand.
    app.session().sound.segment = "_5";
    ASSERT_TRUE(SoundReel::playSegment(*alif, "_5"));
    app.sounds();
    app.frames(kToEnd);
    Events got = app.sounds();
    bool replayed = !got.empty() && got.back() == "play mcAlifSnd:_5";
    EXPECT_EQ(replayed, c.repeats);
    if (c.repeats) {
        EXPECT_EQ(alif->currentFrame(), alif->frameOfLabel("_5"));
    }
    if (c.rewound) {
        EXPECT_EQ(alif->currentFrame(), 1);
    }
    if (!c.repeats && !c.rewound) {
        EXPECT_EQ(alif->currentFrame(), alif->frameOfLabel("_5") + 2);
        EXPECT_EQ(got, Events{});
    }
}

// The trailing notes give the label of each page. Page 4 rewinds only with the loop on; with it
// off, the reel waits on the end frame as it does on page 2.
INSTANTIATE_TEST_SUITE_P(Pages, AlphabetEnd,
                         ::testing::Values(AlphabetCase{2, true, true, false},  // no label
                                           AlphabetCase{8, true, true, false},  // "_c"
                                           AlphabetCase{4, true, false, true},  // "_1_2"
                                           AlphabetCase{4, false, false, false},
                                           AlphabetCase{2, false, false, false}));

TEST(StopAllSound, OnTheStartScreenSilencesWithoutRewinding) {
    AppHarness app(AppHarness::fixture("sound/reader"));
    app.advance(500);
    ASSERT_EQ(app.state().mainLabel, "play");
    rt::Clip* alif = app.clip("mcAlifBaTaSnd");
    ASSERT_TRUE(SoundReel::playSegment(*alif, "_2"));
    // The exercise recording gives the session a channel to track, which is the one stopped by
    // name below.
    app.click("mcExc");
    EXPECT_EQ(alif->currentFrame(), alif->frameOfLabel("_2")) << "the tap rewound a reel";
    int frame = alif->currentFrame();
    app.host().recorder().takeSounds();

    app.lectern()->stopAllSound();
    auto events = app.host().recorder().takeSounds();
    ASSERT_EQ(events.size(), 2u);
    // The tracked channel first, then everything.
    EXPECT_EQ(events[0].kind, platform::SoundEvent::Kind::Stop);
    EXPECT_EQ(events[0].id, "Excercise");
    EXPECT_EQ(events[1].kind, platform::SoundEvent::Kind::StopAll);
    EXPECT_EQ(alif->currentFrame(), frame);
    EXPECT_TRUE(app.host().audio().playing().empty());
}

TEST(StopAllSound, OnTheReaderRewindsEveryReelAndKeepsTheChoice) {
    SoundReader app;
    app.page(7);
    rt::Clip* first = app.clip("mcCon.mcSound1");
    rt::Clip* second = app.clip("mcCon.mcSound2");
    rt::Clip* alif = app.clip("mcAlifBaTaSnd");
    // All three reels are moved off frame 1 first; otherwise a rewind could not be told from a
    // reel that never moved.
    for (rt::Clip* reel : {first, second, alif}) ASSERT_TRUE(SoundReel::playSegment(*reel, "_2"));
    app.session().sound.segment = "_2";
    app.session().sound.looping = false;

    app.lectern()->stopAllSound();
    for (rt::Clip* reel : {first, second, alif}) {
        EXPECT_EQ(reel->currentFrame(), 1) << reel->symbol();
        EXPECT_FALSE(reel->isPlaying()) << reel->symbol();
    }
    EXPECT_TRUE(app.host().audio().playing().empty());
    EXPECT_EQ(app.session().sound.segment, "_2");
    EXPECT_FALSE(app.session().sound.looping);
}

TEST(LoopSwitch, TheFlagFollowsTheSwitchOnTheNextFrame) {
    SoundReader app;
    ASSERT_TRUE(app.session().sound.looping);
    // Traced for the first round: the flag is still true right after the tap, false one frame
    // later, and the switch then stands on its frame 2.
    for (bool expected : {false, true, false}) {
        app.click("mcLoop");
        EXPECT_EQ(app.session().sound.looping, !expected) << "changed during the tap";
        app.frames(1);
        EXPECT_EQ(app.session().sound.looping, expected);
        EXPECT_EQ(app.clip("mcLoop")->currentFrame(), expected ? 1 : 2);
    }
    EXPECT_EQ(app.sounds(), Events{});
}

TEST(Excercise, EachTapRestartsItsRecordingAfterSilencingTheReels) {
    SoundReader app;
    app.page(2);
    app.click("mcCon.mcPanel.btnCon1.btn1");
    app.sounds();

    app.click("mcExc");
    EXPECT_EQ(app.sounds(), (Events{"stopAll", "play Excercise"}));
    EXPECT_EQ(app.clip("mcCon.mcSound1")->currentFrame(), 1);
    int first = app.session().sound.exerciseChannel;
    EXPECT_GE(first, 0);

    app.click("mcExc");
    EXPECT_EQ(app.sounds(), (Events{"stop Excercise", "stopAll", "play Excercise"}));
    EXPECT_NE(app.session().sound.exerciseChannel, first);
    EXPECT_EQ(app.session().sound.segment, "_1");
}

TEST(SoundReel, APageTurnSilencesTheLoopingSegment) {
    SoundReader app;
    app.page(2);
    app.click("mcCon.mcPanel.btnCon1.btn2");
    app.click("btnNext");
    EXPECT_EQ(app.con()->currentFrame(), 3);
    app.sounds();
    // Ten frames are several times a segment's length, so a reel still looping behind the new page
    // would be heard.
    app.frames(10);
    EXPECT_EQ(app.sounds(), Events{});
    EXPECT_TRUE(app.host().audio().playing().empty());
}

}  // namespace

namespace {

// Here the label and the end share one frame, so starting the segment meets its end at once,
// before any frame passes. The first play comes from the call and the second from the single
// repeat; meeting the same end again inside that repeat starts nothing more, which keeps the call
// from recursing without end.
TEST(SoundReel, ASegmentEndingOnItsOwnLabelPlaysOnceInsteadOfRestartingForever) {
    SoundReader app;
    app.page(9);
    rt::Clip* reel = app.clip("mcCon.mcSound1");
    app.session().sound.segment = "_1";
    app.sounds();
    ASSERT_TRUE(SoundReel::playSegment(*reel, "_1"));
    EXPECT_EQ(app.sounds(), (Events{"play sndZero:_1", "stopAll", "play sndZero:_1"}));
    EXPECT_FALSE(reel->isPlaying());
}

}  // namespace

namespace {

// The page's recordings are decoded as it is entered: a first tap decodes nothing.
TEST(SoundReel, APageIsDecodedWhenEnteredAndItsTapsDecodeNothing) {
    SoundReader app;
    app.page(2);
    app.sounds();
    app.host().audio().settle();
    uint64_t decodes = app.host().audio().decodes();
    // Without this the later comparison could hold trivially, with zero decodes on both sides.
    EXPECT_GT(decodes, 0u);
    EXPECT_GT(app.host().audio().decodedBytes(), 0u);
    app.click("mcCon.mcPanel.btnCon1.btn3");
    app.click("mcCon.mcPanel.btnCon1.btn1");
    EXPECT_EQ(app.sounds(), (Events{"stopAll", "play sndThree:_3", "stopAll", "play sndThree:_1"}));
    EXPECT_EQ(app.host().audio().decodes(), decodes);
    // Short of memory, the app keeps only what is sounding.
    app.lectern()->stopAllSound();
    app.host().lowMemory();
    EXPECT_EQ(app.host().audio().decodedBytes(), 0u);
}

// A segment that keeps repeating changes nothing on the page: after the tap's own drawing the
// frames draw nothing, however often the recording restarts.
TEST(SoundReel, ALoopingSegmentDrawsNothing) {
    SoundReader app;
    app.page(2);
    app.click("mcCon.mcPanel.btnCon1.btn3");
    // Past the page turn's guard, whose end changes the tree.
    app.advance(app::TapGuard::kGuardMs);
    app.sounds();
    uint64_t draws = app.stage().draws();
    uint64_t frames = app.stage().frameCount();
    app.frames(300);
    EXPECT_EQ(app.stage().frameCount(), frames + 300);
    EXPECT_GE(app.sounds().size(), 4u);  // it did repeat
    EXPECT_EQ(app.stage().draws(), draws);
    // A page turn does draw.
    app.page(3);
    app.frames(1);
    EXPECT_EQ(app.stage().draws(), draws + 1);
}

}  // namespace
