/*
 * Runs the SDL audio service against real time without needing a sound device, mostly on SDL's
 * dummy driver. The fixture's open() picks the driver and builds the service over two recordings,
 * one playable and one not; tests then ask what is playing, read the kept log, or use the latency
 * probe to see what the mixer produced. The first test plays and stops through the recording
 * wrapper, so the events it notes can be checked too.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "Fakes.h"
#include "platform/common/RecordingServices.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlLatencyProbe.h"
#include "runtime/FolderSource.h"

using platform::SoundEvent;
using platform::sdl::SdlAudio;
using platform::sdl::SdlLatencyProbe;

namespace {

// "broken" names a file that exists but is C++ text, so it is found and then fails in decoding.
const std::map<std::string, rt::SoundFile> kSounds{
    {"tone", {"tests/fixtures/bundle/sounds/tone.opus", 500}},
    {"broken", {"tests/e2e/host/Fakes.h", 100}},
};

// Waits (real time) until `done` holds, at most two seconds.
template <class F>
bool within2s(F done) {
    // 200 looks 10 ms apart make the two seconds; the last look follows the final delay.
    for (int i = 0; i < 200; ++i) {
        if (done()) return true;
        SDL_Delay(10);
    }
    return done();
}

struct AudioTest : ::testing::Test {
    KeptLog log;
    platform::Recorder recorder{[] { return 0.0; }};
    platform::RecordingServices recording{recorder};
    std::unique_ptr<SdlAudio> audio;
    platform::Audio* recorded = nullptr;  // the audio as a script host sees it

    void open(const char* driver) {
        // Must come before open(), since SDL reads the variable when it starts its audio; the 1
        // replaces a value already set.
        SDL_setenv("SDL_AUDIODRIVER", driver, 1);
        audio = std::make_unique<SdlAudio>(
            kSounds, std::make_shared<rt::FolderSource>(LECTERN_SOURCE_DIR), log);
        ASSERT_TRUE(audio->open());
        recorded = &recording.wrap(*audio);
    }
    // Ends the audio while the log and the recorder it was given are still alive.
    void TearDown() override { audio.reset(); }
};

}  // namespace

TEST_F(AudioTest, PlaysOnAChannelThatStopsAndStopAllSilencesEverything) {
    open("dummy");
    SdlLatencyProbe probe;
    // Armed before play() so that the first audible buffer cannot be missed.
    probe.arm();
    int a = recorded->play("tone");
    ASSERT_GE(a, 0);
    auto latency = probe.wait(2000);
    ASSERT_TRUE(latency) << "the mixer never produced sound";
    EXPECT_GE(*latency, 0);
    int b = recorded->play("tone");
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(audio->playing(), (std::vector<std::string>{"tone", "tone"}));
    recorded->stop(a);
    EXPECT_EQ(audio->playing(), std::vector<std::string>{"tone"});
    recorded->stopAll();
    EXPECT_TRUE(audio->playing().empty());
    uint64_t after = probe.buffersMixed();
    // Waits for two more buffers, because one may already have been under way when everything was
    // stopped.
    EXPECT_TRUE(within2s([&] { return probe.buffersMixed() > after + 1; }));
    EXPECT_FALSE(probe.lastBufferAudible());

    auto events = recorder.takeSounds();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[2].kind, SoundEvent::Kind::Stop);
    // stop() was given only a channel number, yet the event carries the recording's name.
    EXPECT_EQ(events[2].id, "tone");
    EXPECT_EQ(events[3].kind, SoundEvent::Kind::StopAll);
}

TEST_F(AudioTest, ARecordingEndsOnItsOwn) {
    open("dummy");
    ASSERT_GE(audio->play("tone"), 0);
    EXPECT_TRUE(within2s([&] { return audio->playing().empty(); }));
}

TEST_F(AudioTest, UnknownOrUndecodableRecordingsAreRefusedWithALogLine) {
    open("dummy");
    EXPECT_EQ(audio->play("nothing-of-that-name"), -1);
    EXPECT_EQ(audio->play("broken"), -1);
    EXPECT_EQ(audio->play("broken"), -1);  // the failure is remembered, not retried
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[0].find("nothing-of-that-name"), std::string::npos);
    EXPECT_NE(log.lines[1].find("cannot decode"), std::string::npos);
}

TEST_F(AudioTest, WithoutASoundDeviceItRunsSilentOnTheDummyDriverAfterOneLogLine) {
    open("no-such-audio-driver");
    // One line and no failure: open() still succeeds, and play() below still gives a channel.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("running silent"), std::string::npos) << log.lines[0];
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    EXPECT_GE(audio->play("tone"), 0);
}
