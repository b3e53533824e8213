/*
 * Feeds the mixer hand-made sample lists and compares the exact 16-bit values it mixes. Voices
 * move on with each block taken, so a test's calls form one timeline: what was started, halted or
 * released before a block shapes it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/common/VoiceMixer.h"

using platform::DecodedSound;
using platform::VoiceMixer;

namespace {

std::shared_ptr<const DecodedSound> sound(std::vector<int16_t> samples) {
    auto s = std::make_shared<DecodedSound>();
    s->samples = std::move(samples);
    return s;
}

std::vector<int16_t> mixed(VoiceMixer& mixer, size_t count) {
    std::vector<int16_t> out(count, 7);  // anything left unwritten would show
    mixer.mix(out.data(), out.size());
    return out;
}

TEST(VoiceMixer, AddsTheVoicesWithinSixteenBitsAndEndsEachOnItsOwn) {
    VoiceMixer mixer(4);
    int a = mixer.start(sound({100, -200, 30000, -30000, 5}));
    int b = mixer.start(sound({1, 2, 30000, -30000}));
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(mixed(mixer, 3), (std::vector<int16_t>{101, -198, 32767}));
    // The block starts at each voice's fourth sample: -30000 twice is -60000, held at -32768. The
    // second voice is then at its end, so 5 comes from the first alone, and 0 fills the rest.
    EXPECT_EQ(mixed(mixer, 3), (std::vector<int16_t>{-32768, 5, 0}));
    EXPECT_FALSE(mixer.playing(a));
    EXPECT_FALSE(mixer.playing(b));
    EXPECT_EQ(mixed(mixer, 2), (std::vector<int16_t>{0, 0}));
}

TEST(VoiceMixer, HaltedVoicesAreSilentAndFreeAndBusyOnesAreNotTaken) {
    VoiceMixer mixer(2);
    auto held = sound({10, 10, 10, 10});
    int a = mixer.start(held);
    int b = mixer.start(sound({1, 1, 1, 1}));
    EXPECT_EQ(mixer.start(sound({5})), -1);  // both voices busy
    mixer.halt(a);
    EXPECT_EQ(mixed(mixer, 2), (std::vector<int16_t>{1, 1}));
    EXPECT_TRUE(mixer.playing(b));
    // A silent voice keeps its recording until it is released, off the audio thread.
    EXPECT_EQ(held.use_count(), 2);
    mixer.release();
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_EQ(mixer.start(sound({3, 3})), a);
    // Both voices still have samples left here, so the zeros below come from the halt and not from
    // sounds running out.
    mixer.haltAll();
    EXPECT_EQ(mixed(mixer, 2), (std::vector<int16_t>{0, 0}));
    EXPECT_FALSE(mixer.playing(-1));
    EXPECT_FALSE(mixer.playing(2));
}

}  // namespace
