/*
 * These tests drive a headless host on a virtual clock and check what ran, in which order and at
 * what time. Each clock or sound case builds its own host, stage and root clip, sets timers or
 * plays sounds, moves time with advance(ms) or frames(n), and compares the collected list, the
 * host's counters or the recorder's events with exact values. Timers, frames and posted callbacks
 * all write to one list, so their order relative to each other can be checked. The seeded random
 * source is tested on its own at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/HeadlessHost.h"
#include "runtime/Clip.h"
#include "runtime/Stage.h"

namespace {

// A host driving a bare stage: the test adds its own timers and frame listeners, and records in
// `seen` what ran, stamped with the virtual clock.
struct Clocked {
    // The durations are in milliseconds and decide when a sound counts as over, so the audio tests
    // below depend on 100 and 300.
    platform::HeadlessHost host{platform::HeadlessConfig{}, {{"short", 100}, {"long", 300}}};
    rt::Stage stage{750, 1334, 60};
    std::shared_ptr<rt::Clip> root = std::make_shared<rt::Clip>();
    std::vector<std::string> seen;

    // The frame listener goes into the same list as the timers, so a test sees one entry for each
    // frame, in its place among them.
    Clocked() {
        stage.setRoot(root);
        host.attach(stage);
        stage.addEnterFrame("probe", root, [this] { mark("frame"); });
    }
    void mark(const std::string& what) {
        // stage.now() is in milliseconds, so the stamp is in whole microseconds: a frame at
        // 1000/60 ms is written as 16667.
        seen.push_back(what + "@" + std::to_string(std::lround(stage.now() * 1000)));
    }
    // The stamp is taken when the timer fires, not when it is set, so a timer that ran late would
    // show a different number.
    void timer(double ms, const std::string& name) {
        stage.setTimeout(ms, root, [this, name] { mark(name); });
    }
};

TEST(HeadlessClock, TimersFireInDueOrderAndBeforeAFrameDueWithThem) {
    Clocked c;
    c.timer(40, "t40");
    c.timer(1000.0 / 60, "tWithFrame1");
    c.timer(10, "t10");
    // The end of an advance is included: 50 ms is exactly three frames of 1000/60 ms, so the third
    // one still runs. The timers were added out of order to show that due time decides, not the
    // order of adding.
    c.host.advance(50);
    EXPECT_EQ(c.seen, (std::vector<std::string>{"t10@10000", "tWithFrame1@16667", "frame@16667",
                                                "frame@33333", "t40@40000", "frame@50000"}));
    EXPECT_EQ(c.host.framesShown(), 3u);
    EXPECT_DOUBLE_EQ(c.host.now(), 50);
}

TEST(HeadlessClock, FramesLandExactlyOnFrameTimesWithoutDrift) {
    Clocked c;
    c.host.advance(5);  // off the frame grid first
    // Starting from 5 ms, 59 frames must end at frame 59's own time, about 983.33 ms, and not 5 ms
    // after it.
    c.host.frames(59);
    EXPECT_EQ(c.host.framesShown(), 59u);
    EXPECT_NEAR(c.host.now(), 59 * 1000.0 / 60, 1e-9);
    c.host.frames(1);
    EXPECT_DOUBLE_EQ(c.host.now(), 1000);  // frame 60 is one second, exactly
    // Frame 60 has already been shown at this instant, so an advance of nothing must not show it
    // again.
    c.host.advance(0);
    EXPECT_EQ(c.host.framesShown(), 60u);
}

// Timers due at one instant are one batch, as on the window host; what they post runs after the
// batch and before any later timer or frame.
TEST(HeadlessClock, WhatATimerPostsRunsBeforeAnythingLater) {
    Clocked c;
    c.stage.setTimeout(20, c.root, [&] {
        c.mark("first");
        c.host.post([&] {
            c.mark("posted");
            c.host.post([&] { c.mark("postedByPosted"); });
        });
    });
    // Added after the first timer for the same instant, so it runs second, but still ahead of what
    // the first one posted.
    c.timer(20, "sameTime");
    c.timer(20.5, "later");
    // Due exactly at a frame's time and exactly at the end of the advance.
    for (const auto& due : {std::pair{2 * 1000.0 / 60, "atFrame"}, std::pair{34.0, "atEnd"}})
        c.stage.setTimeout(due.first, c.root, [&c, name = std::string(due.second)] {
            c.mark(name);
            c.host.post([&c, name] { c.mark(name + "Posted"); });
        });
    // The advance ends at 34 ms, where the last timer is due. Its posted callback must also run
    // before advance returns, or the list would lack its last entry.
    c.host.advance(34);
    EXPECT_EQ(c.seen,
              (std::vector<std::string>{"frame@16667", "first@20000", "sameTime@20000",
                                        "posted@20000", "postedByPosted@20000", "later@20500",
                                        "atFrame@33333", "atFramePosted@33333", "frame@33333",
                                        "atEnd@34000", "atEndPosted@34000"}));
}

TEST(HeadlessClock, ATimerOfARemovedNodeDoesNothing) {
    Clocked c;
    auto child = std::make_shared<rt::Clip>();
    c.root->addChild(child);
    bool fired = false;
    c.stage.setTimeout(5, child, [&] { fired = true; });
    // The timer belongs to the child. Once the child is off the stage and the test's own pointer
    // is dropped, passing the 5 ms mark must not run the callback.
    c.root->removeChild(child.get());
    child.reset();
    c.host.advance(10);
    EXPECT_FALSE(fired);
}

TEST(HeadlessAudioTest, PlayingFollowsDurationsStopsAndStopAll) {
    Clocked c;
    auto& audio = c.host.audio();
    int shortCh = audio.play("short");
    c.host.advance(50);
    int longCh = audio.play("long");
    EXPECT_GE(shortCh, 0);
    EXPECT_GE(longCh, 0);
    EXPECT_EQ(audio.play("unknown"), -1);
    EXPECT_EQ(audio.playing(), (std::vector<std::string>{"short", "long"}));

    // A sound is over at exactly its start plus its duration: 0 + 100 is no longer playing at 100,
    // while the long one runs from 50 to 350.
    c.host.advance(50);  // t = 100: the short one has just run out
    EXPECT_EQ(audio.playing(), (std::vector<std::string>{"long"}));
    audio.stop(shortCh);  // already over: not an audible change
    audio.stop(longCh);
    EXPECT_TRUE(audio.playing().empty());
    audio.play("short");
    audio.stopAll();
    EXPECT_TRUE(audio.playing().empty());

    auto events = c.host.recorder().takeSounds();
    using K = platform::SoundEvent::Kind;
    // The short sound's natural end leaves no event, nor does stopping it afterwards, so the only
    // Stop here is that of the long one.
    std::vector<std::tuple<double, K, std::string>> got;
    for (const auto& e : events) got.emplace_back(e.t, e.kind, e.id);
    EXPECT_EQ(got, (std::vector<std::tuple<double, K, std::string>>{{0, K::Play, "short"},
                                                                    {50, K::Play, "long"},
                                                                    {100, K::Stop, "long"},
                                                                    {100, K::Play, "short"},
                                                                    {100, K::StopAll, ""}}));
    EXPECT_TRUE(c.host.recorder().takeSounds().empty());  // each event is handed out once
}

TEST(HeadlessAudioTest, TimelineFramesReachTheRecorderThroughTheStageHooks) {
    Clocked c;
    platform::Audio* audio = c.host.services().audio;
    // The hook plays through the services' audio while the checks below ask the host's audio, so
    // both must lead to the same player.
    c.stage.playFrameSound = [audio](const std::string& id) { audio->play(id); };
    c.host.frames(1);
    c.stage.playFrameSound("long");
    // The sound starts at the first frame and lasts 300 ms, so it is still playing after 299 and
    // over one millisecond later.
    c.host.advance(299);
    EXPECT_EQ(c.host.audio().playing(), std::vector<std::string>{"long"});
    c.host.advance(1);
    EXPECT_TRUE(c.host.audio().playing().empty());
}

TEST(HeadlessRandomTest, ASeedRepeatsTheSequence) {
    platform::HeadlessRandom a(7), b(7), other(8);
    std::vector<double> x, y, z;
    // The draws of the generators alternate, so state shared between them would make x and y
    // differ even with equal seeds.
    for (int i = 0; i < 5; ++i) {
        x.push_back(a.next());
        y.push_back(b.next());
        z.push_back(other.next());
        EXPECT_GE(x.back(), 0.0);
        EXPECT_LT(x.back(), 1.0);
    }
    EXPECT_EQ(x, y);
    EXPECT_NE(x, z);
}

}  // namespace
