#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "Fakes.h"
#include "platform/common/SoundCache.h"
#include "platform/sdl/SdlAudio.h"
#include "runtime/FolderSource.h"

namespace fs = std::filesystem;
using platform::sdl::SdlAudio;

namespace {

const std::map<std::string, rt::SoundFile> kTone{
    {"tone", {"tests/fixtures/bundle/sounds/tone.opus", 500}},
};

// Where a channel's sound is: the first and one past the last frame louder than the noise floor,
// and how often it crosses zero in between (which tells its pitch).
struct Span {
    size_t first = 0, end = 0, crossings = 0;
    size_t frames() const { return end - first; }
};

Span soundIn(const std::vector<int16_t>& samples, size_t channels, size_t channel) {
    constexpr int kFloor = 200;
    Span s;
    const size_t frames = samples.size() / channels;
    bool found = false;
    for (size_t i = 0; i < frames; ++i)
        if (std::abs(samples[i * channels + channel]) > kFloor) {
            if (!found) s.first = i;
            found = true;
            s.end = i + 1;
        }
    for (size_t i = s.first + 1; i < s.end; ++i)
        if ((samples[(i - 1) * channels + channel] < 0) != (samples[i * channels + channel] < 0))
            ++s.crossings;
    return s;
}

std::vector<int16_t> readSamples(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / sizeof(int16_t));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(int16_t));
    return samples;
}

}  // namespace

// A device that opens at 44.1 kHz stereo (SDL's disk driver opens exactly what the mixer asks)
// plays a recording at its own length and pitch, the voice on both channels.
TEST(AudioFormat, ARecordingKeepsItsLengthAndPitchOnADeviceAtAnotherFormat) {
    const fs::path out =
        fs::temp_directory_path() / ("lectern-disk-audio-" + std::to_string(getpid()) + ".raw");
    SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
    SDL_setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    SDL_setenv("LECTERN_TEST_AUDIO_ASK", "44100x2", 1);
    KeptLog log;
    auto bundle = std::make_shared<rt::FolderSource>(LECTERN_SOURCE_DIR);
    {
        SdlAudio audio(kTone, bundle, log);
        ASSERT_TRUE(audio.open());
        EXPECT_EQ(audio.format(), (platform::SoundFormat{44100, 2}));
        const int channel = audio.play("tone");
        ASSERT_GE(channel, 0);
        for (int i = 0; i < 300 && audio.isPlaying(channel); ++i) SDL_Delay(10);
        EXPECT_FALSE(audio.isPlaying(channel));
        SDL_Delay(100);  // the mixer's last passes reach the file
    }
    SDL_setenv("LECTERN_TEST_AUDIO_ASK", "", 1);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);

    const auto reference = platform::decodeOpus(*bundle->read(kTone.at("tone").file), 48000);
    ASSERT_TRUE(reference);
    const Span ref = soundIn(reference->samples, 1, 0);
    const double refSeconds = static_cast<double>(ref.frames()) / 48000;
    const double refPitch = static_cast<double>(ref.crossings) / refSeconds;
    ASSERT_GT(refSeconds, 0.2);

    const std::vector<int16_t> written = readSamples(out);
    fs::remove(out);
    for (size_t c = 0; c < 2; ++c) {
        const Span got = soundIn(written, 2, c);
        const double seconds = static_cast<double>(got.frames()) / 44100;
        EXPECT_NEAR(seconds, refSeconds, 0.005) << "channel " << c;
        EXPECT_NEAR(static_cast<double>(got.crossings) / seconds, refPitch, refPitch * 0.01)
            << "channel " << c;
    }
}
