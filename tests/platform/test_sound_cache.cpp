// The decoded recordings a host keeps: mono at the output rate, decoded ahead for the page
// shown, within a byte cap whatever is played, and never taken from under a player.
#include <gtest/gtest.h>

#include <string>

#include "platform/common/SoundCache.h"

namespace {

using platform::SoundCache;

const std::string kTone = "sounds/tone.opus";

std::shared_ptr<const rt::ByteSource> bundle() { return rt::openBundle(LECTERN_FIXTURE_DIR); }

std::string toneFile() { return *bundle()->read(kTone); }

// `n` recordings that are all the fixture's half-second tone, named s0, s1, ...
std::map<std::string, rt::SoundFile> tones(int n) {
    std::map<std::string, rt::SoundFile> out;
    for (int i = 0; i < n; ++i) out["s" + std::to_string(i)] = {kTone, 500};
    return out;
}

size_t toneBytes() { return platform::decodeOpus(toneFile(), platform::kOutputRate)->bytes(); }

TEST(SoundCache, DecodesMonoAtTheAskedRate) {
    struct Case {
        int rate;
    };
    for (Case c : {Case{48000}, Case{44100}, Case{24000}}) {
        auto sound = platform::decodeOpus(toneFile(), c.rate);
        ASSERT_NE(sound, nullptr);
        // Half a second, one sample a frame, give or take the encoder's padding.
        EXPECT_NEAR(static_cast<double>(sound->samples.size()), c.rate * 0.5, c.rate * 0.02)
            << c.rate;
        int peak = 0;
        for (int16_t s : sound->samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 1000) << "silence at " << c.rate;
    }
    EXPECT_EQ(platform::decodeOpus(*bundle()->read("library.json"), 48000), nullptr);
    EXPECT_EQ(platform::decodeOpus(toneFile().substr(0, 60), 48000), nullptr);
    EXPECT_EQ(platform::decodeOpus("", 48000), nullptr);
}

TEST(SoundCache, ANewFormatDecodesTheScreensRecordingsAgainInIt) {
    auto files = tones(3);
    SoundCache cache(files, bundle(), platform::kOutputRate);
    cache.prepare({"s0", "s1"});
    cache.settle();
    auto held = cache.get("s0");  // a player still sounding the old one keeps it
    cache.setFormat({44100, 2});
    EXPECT_EQ(cache.format(), (platform::SoundFormat{44100, 2}));
    cache.settle();
    EXPECT_EQ(cache.decodes(), 4u);
    auto stereo = cache.get("s0");
    ASSERT_NE(stereo, nullptr);
    EXPECT_EQ(cache.decodes(), 4u);
    // Each frame carries the one voice on both channels, at the device's rate.
    const auto mono = platform::decodeOpus(toneFile(), 44100);
    ASSERT_EQ(stereo->samples.size(), 2 * mono->samples.size());
    for (size_t i = 0; i < mono->samples.size(); ++i) {
        ASSERT_EQ(stereo->samples[2 * i], mono->samples[i]) << i;
        ASSERT_EQ(stereo->samples[2 * i + 1], mono->samples[i]) << i;
    }
    EXPECT_EQ(held->samples.size(), toneBytes() / sizeof(int16_t));
    EXPECT_EQ(cache.bytes(), 2 * stereo->bytes());
}

TEST(SoundCache, ThePageNamedIsDecodedAheadAndPlaysWithoutAnotherDecode) {
    auto files = tones(4);
    SoundCache cache(files, bundle(), platform::kOutputRate);
    cache.prepare({"s0", "s1", "unknown"});
    cache.settle();
    EXPECT_EQ(cache.decodes(), 2u);
    EXPECT_EQ(cache.bytes(), 2 * toneBytes());
    EXPECT_NE(cache.get("s1"), nullptr);
    EXPECT_EQ(cache.decodes(), 2u);
    EXPECT_NE(cache.get("s3"), nullptr);  // not named: decoded on its first play
    EXPECT_EQ(cache.decodes(), 3u);
    EXPECT_EQ(cache.get("unknown"), nullptr);
}

TEST(SoundCache, NeverHoldsMoreThanItsCapWhateverIsPlayed) {
    auto files = tones(12);
    const size_t cap = 3 * toneBytes() + 100;
    SoundCache cache(files, bundle(), platform::kOutputRate, cap);
    for (int round = 0; round < 2; ++round)
        for (const auto& [id, file] : files) {
            EXPECT_NE(cache.get(id), nullptr);
            EXPECT_LE(cache.bytes(), cap) << id;
        }
    EXPECT_EQ(cache.bytes(), 3 * toneBytes());
    // Every play past the third needed a decode: what was dropped is decoded again.
    EXPECT_EQ(cache.decodes(), 24u);
    // The page's recordings are kept before the ones played last.
    cache.prepare({"s0"});
    cache.settle();
    for (const char* id : {"s5", "s6", "s7", "s8"}) cache.get(id);
    uint64_t decodes = cache.decodes();
    cache.get("s0");
    EXPECT_EQ(cache.decodes(), decodes);
}

TEST(SoundCache, DropLetsGoOfAllButWhatIsPlaying) {
    auto files = tones(3);
    SoundCache cache(files, bundle(), platform::kOutputRate);
    auto playing = cache.get("s0");
    cache.get("s1");
    cache.prepare({"s2"});
    cache.settle();
    EXPECT_EQ(cache.bytes(), 3 * toneBytes());
    cache.drop();
    EXPECT_EQ(cache.bytes(), toneBytes());
    EXPECT_EQ(cache.get("s0"), playing);  // still the same samples, no decode
    EXPECT_EQ(cache.decodes(), 3u);
    playing.reset();
    cache.drop();
    EXPECT_EQ(cache.bytes(), 0u);
}

}  // namespace
