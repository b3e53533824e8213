// The grown-up's voice: captured from the headless microphone, finished like the book's
// recordings, kept in the data folder and played instead of the book's.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/common/SoundCache.h"
#include "platform/common/VoiceFinish.h"
#include "platform/common/VoiceShelf.h"
#include "platform/headless/HeadlessCapture.h"
#include "platform/headless/HeadlessHost.h"
#include "runtime/Stage.h"

namespace {

namespace fs = std::filesystem;
using platform::OwnVoices;

// Samples per second for the made-up voice, and the rate the headless capture must report for the
// WAV written with it.
constexpr int kRate = 16000;

// A voiced sound: `ms` of a 180 Hz buzz with its harmonics at `level` dBFS (peak), with a
// little room noise around it, `padMs` on each side.
std::vector<int16_t> spoken(double ms, double level, double padMs = 300, int rate = kRate) {
    // The fixed seed gives the same samples for the same arguments, so results do not change from
    // run to run.
    std::mt19937 noise(7);
    std::normal_distribution<double> hiss(0, 20);
    // Times become sample counts: 600 ms with pads of 300 ms at 16000 is 4800 + 9600 + 4800 =
    // 19200 samples.
    auto pad = static_cast<size_t>(padMs * rate / 1000),
         body = static_cast<size_t>(ms * rate / 1000);
    std::vector<int16_t> out(pad * 2 + body);
    // The level in decibels becomes a linear amplitude. The four harmonics together peak at about
    // 1.53 times the first one, so dividing by 1.6 keeps the buzz just under the asked level and
    // even 0 dBFS does not clip.
    const double amplitude = 32767 * std::pow(10, level / 20) / 1.6;
    for (size_t i = 0; i < out.size(); ++i) {
        double v = hiss(noise);
        if (i >= pad && i < pad + body) {
            double t = static_cast<double>(i) / rate;
            for (int h = 1; h <= 4; ++h) v += amplitude / h * std::sin(2 * M_PI * 180 * h * t);
        }
        // The clamp must come before the cast, because converting a double outside the range of
        // int16_t is undefined.
        out[i] = static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
    }
    return out;
}

// Builds a 16-bit PCM WAV file in memory. Every sample is written once for each channel, so a
// stereo file carries the same voice on both sides.
std::string wavBytes(const std::vector<int16_t>& samples, int rate, int channels = 1) {
    // WAV numbers are little-endian: this appends the lowest n bytes of v, the least significant
    // first, whatever the byte order of the machine.
    auto le = [](std::string& s, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(v >> (8 * i) & 0xff));
    };
    const auto data = static_cast<uint32_t>(samples.size() * 2 * channels);
    std::string s = "RIFF";
    // The RIFF size leaves out its own eight leading bytes, so it is the 44-byte header less 8,
    // plus the data. Four stereo samples are 16 bytes of data and give 52.
    le(s, 36 + data, 4);
    s += "WAVEfmt ";
    le(s, 16, 4);
    le(s, 1, 2);
    le(s, static_cast<uint32_t>(channels), 2);
    le(s, static_cast<uint32_t>(rate), 4);
    le(s, static_cast<uint32_t>(rate * 2 * channels), 4);
    le(s, static_cast<uint32_t>(2 * channels), 2);
    le(s, 16, 2);
    s += "data";
    le(s, data, 4);
    for (int16_t v : samples)
        for (int c = 0; c < channels; ++c) le(s, static_cast<uint16_t>(v), 2);
    return s;
}

// A file that cannot be opened gives an empty string and no exception, so a missing recording
// shows up as a failed comparison or a failed decode.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TempDir {
  public:
    TempDir() {
        static int serial = 0;
        // The process id separates test programs running at once, and the counter separates the
        // folders within one. A folder left by an earlier run with the same id is emptied first,
        // since old recordings would change the results.
        _dir = fs::temp_directory_path() /
               ("lectern-voice-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::remove_all(_dir);
        fs::create_directories(_dir);
    }
    ~TempDir() { fs::remove_all(_dir); }
    const fs::path& path() const { return _dir; }

  private:
    fs::path _dir;
};

TEST(OwnVoice, TheFinishTrimsAndLevelsToTheBundlesLoudness) {
    for (double level : {-30.0, -12.0, -3.0}) {
        // The input is 1200 ms long, half of it padding. A result between 600 and 800 ms shows
        // that the pads were cut without losing any of the voice's length.
        auto finished = platform::finishVoice(spoken(600, level), kRate);
        ASSERT_FALSE(finished.refused()) << level << ": " << finished.refusal;
        // The pads are cut down to a breath before and the tail kept for a final consonant.
        double ms = static_cast<double>(finished.samples.size()) * 1000 / kRate;
        EXPECT_GT(ms, 600) << level;
        EXPECT_LT(ms, 800) << level;
        EXPECT_LE(platform::peakDb(finished.samples), -1.0 + 0.01) << level;
        // Inputs 27 dB apart must all end up near -20 dB RMS, while the peak check above limits
        // how far the gain may go.
        EXPECT_NEAR(platform::rmsDb(finished.samples), -20, 1.5) << level;
        // The ends fade to nothing, so no click starts or ends the recording.
        EXPECT_LT(std::abs(finished.samples.front()), 50) << level;
        EXPECT_LT(std::abs(finished.samples.back()), 50) << level;
    }
    // Voice from the first sample to the last: nothing to trim, still levelled.
    auto whole = platform::finishVoice(spoken(400, -12, 0), kRate);
    ASSERT_FALSE(whole.refused()) << whole.refusal;
    // 400 ms at 16000 is 6400 samples, the same as went in, so a voice without pads loses nothing
    // at either end.
    EXPECT_EQ(whole.samples.size(), static_cast<size_t>(kRate * 0.4));
}

TEST(OwnVoice, TheFinishRefusesWithAReason) {
    std::vector<int16_t> clipped = spoken(600, 0);
    // The product is computed as int, so it cannot overflow before the clamp. Four times a nearly
    // full-scale buzz flattens its peaks at the limits.
    for (auto& s : clipped) s = static_cast<int16_t>(std::clamp(s * 4, -32768, 32767));
    const std::pair<std::vector<int16_t>, std::string> cases[] = {
        {std::vector<int16_t>(kRate, 0), "too quiet"},
        {spoken(600, -50), "too quiet"},
        {clipped, "clipped"},
        {spoken(100, -12), "too short"},
        {{}, "nothing was recorded"},
    };
    for (const auto& [samples, reason] : cases) {
        auto finished = platform::finishVoice(samples, kRate);
        EXPECT_TRUE(finished.refused()) << reason;
        // The reason is looked for inside the refusal, so the message may say more than these
        // words. A refused recording must also come back without samples, so that it cannot be
        // stored by mistake.
        EXPECT_NE(finished.refusal.find(reason), std::string::npos) << finished.refusal;
        EXPECT_TRUE(finished.samples.empty()) << reason;
    }
}

TEST(OwnVoice, TheEncodingDecodesToTheSameLength) {
    for (int rate : {16000, 44100, 48000}) {
        auto finished = platform::finishVoice(spoken(500, -12, 100, rate), rate).samples;
        std::string opus = platform::encodeOpus(finished, rate, 9);
        // The same samples and arguments must give the same bytes each time.
        EXPECT_EQ(opus, platform::encodeOpus(finished, rate, 9)) << rate;
        auto decoded = platform::decodeOpus(opus, 48000);
        ASSERT_NE(decoded, nullptr) << rate;
        // The decoder is asked for 48000 whatever rate went in, so the expected count is scaled:
        // 16000 input samples should come back as about 48000. The tolerance is 480 samples, or 10
        // ms.
        EXPECT_NEAR(static_cast<double>(decoded->samples.size()),
                    static_cast<double>(finished.size()) * 48000 / rate, 48000 * 0.01)
            << rate;
        EXPECT_NEAR(platform::rmsDb(decoded->samples), -20, 2) << rate;
    }
}

TEST(OwnVoice, AWavFileIsReadAsOneVoice) {
    std::vector<int16_t> samples = {0, 1000, -1000, 32767};
    auto mono = platform::readWav(wavBytes(samples, 22050));
    ASSERT_TRUE(mono);
    EXPECT_EQ(mono->rate, 22050);
    EXPECT_EQ(mono->samples, samples);
    auto stereo = platform::readWav(wavBytes(samples, 8000, 2));
    ASSERT_TRUE(stereo);
    // Four samples come back from eight stored values, so the channels are folded into one. As
    // both sides are equal the result must be exact, even for 32767, where adding them in 16 bits
    // would overflow.
    EXPECT_EQ(stereo->samples, samples);
    // The bad inputs are no bytes at all, a header that stops before its chunks, and a file whose
    // bits per sample, stored at byte 34, say 8 instead of 16.
    for (const std::string& bad : {std::string(), std::string("RIFF1234WAVE"),
                                   wavBytes(samples, 8000).replace(34, 1, "\x08")})
        EXPECT_FALSE(platform::readWav(bad));
}

// A book of two items whose texts voice.json gives.
class Book {
  public:
    // The folder holds only voice.json; the sound files are named but not written. Items are found
    // by id in the map and by file name in the JSON, and the two differ: "mcAlifSnd:_7" has a
    // colon that its file name lacks.
    explicit Book(const fs::path& root) {
        fs::create_directories(root / "sounds");
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the bundle is opened.
        std::ofstream(root / "sounds/voice.json")
            << R"({"mcAlifSnd_7.opus": {"shown": "أَ"}, "tone.opus": {"shown": "بَ"}})";
        sounds = {{"mcAlifSnd:_7", {"sounds/mcAlifSnd_7.opus", 1040}},
                  {"tone", {"sounds/tone.opus", 500}}};
        bundle = rt::openBundle(root.string());
    }
    std::map<std::string, rt::SoundFile> sounds;
    // The shelf is given a plain pointer to this, so the tests declare the book before the shelf
    // and it is destroyed after it.
    std::shared_ptr<const rt::ByteSource> bundle;
};

TEST(OwnVoice, AKeptRecordingSurvivesARestartAndARefusalKeepsIt) {
    TempDir dir;
    Book book(dir.path() / "bundle");
    std::map<std::string, std::shared_ptr<const std::string>> used;
    // The shelf calls this with the encoded bytes when a recording is to be played, and with null
    // when the book's own should be used again.
    auto use = [&](const std::string& id, std::shared_ptr<const std::string> opus) {
        used[id] = std::move(opus);
    };
    const fs::path data = dir.path() / "data";
    const fs::path file = data / "recordings/mcAlifSnd_7.opus";
    {
        // The inner scope ends this shelf before its files are read again, so the second shelf
        // further down has only the disk to go by, as after a restart.
        platform::VoiceShelf shelf(data.string(), book.sounds, book.bundle.get(), nullptr, use);
        EXPECT_EQ(shelf.held("mcAlifSnd:_7"), OwnVoices::Held::None);
        ASSERT_TRUE(shelf.keep("mcAlifSnd:_7", spoken(600, -12), kRate).kept);
        EXPECT_EQ(shelf.held("mcAlifSnd:_7"), OwnVoices::Held::Current);
        ASSERT_TRUE(used["mcAlifSnd:_7"]);
        EXPECT_EQ(*used["mcAlifSnd:_7"], readFile(file));
        EXPECT_EQ(shelf.bytesUsed(), fs::file_size(file));
        const std::string before = readFile(file);
        // One is too short at 80 ms and the other is a nearly silent second. Both are refused with
        // a reason, and the recording kept before stays byte for byte the same.
        for (const auto& bad : {spoken(80, -12), std::vector<int16_t>(kRate, 3)}) {
            auto outcome = shelf.keep("mcAlifSnd:_7", bad, kRate);
            EXPECT_FALSE(outcome.kept);
            EXPECT_FALSE(outcome.reason.empty());
            EXPECT_EQ(readFile(file), before);
        }
        // An id that is not among the book's sounds is refused, even with a good recording.
        EXPECT_FALSE(shelf.keep("nothing", spoken(600, -12), kRate).kept);
    }
    auto manifest = nlohmann::json::parse(readFile(data / "recordings/manifest.json"));
    EXPECT_EQ(manifest["recordings"]["mcAlifSnd:_7"]["text"], "أَ");
    EXPECT_EQ(manifest["recordings"]["mcAlifSnd:_7"]["file"], "mcAlifSnd_7.opus");
    // No temporary file may remain beside the finished recording once a save is done.
    EXPECT_FALSE(fs::exists(data / "recordings/mcAlifSnd_7.opus.new"));

    used.clear();
    platform::VoiceShelf again(data.string(), book.sounds, book.bundle.get(), nullptr, use);
    // The list was cleared, so this entry comes from the constructor, which announces what it
    // finds on disk.
    ASSERT_TRUE(used["mcAlifSnd:_7"]);
    EXPECT_EQ(*used["mcAlifSnd:_7"], readFile(file));
    again.remove("mcAlifSnd:_7");
    // The entry held bytes a moment ago, so null here means that remove called back to withdraw
    // them.
    EXPECT_EQ(used["mcAlifSnd:_7"], nullptr);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(again.held("mcAlifSnd:_7"), OwnVoices::Held::None);
    EXPECT_EQ(again.bytesUsed(), 0u);
}

TEST(OwnVoice, ARecordingOfTextTheBookHasChangedIsMarkedAndNotPlayed) {
    TempDir dir;
    Book book(dir.path() / "bundle");
    const fs::path data = dir.path() / "data";
    {
        platform::VoiceShelf shelf(data.string(), book.sounds, book.bundle.get(), nullptr, {});
        ASSERT_TRUE(shelf.keep("mcAlifSnd:_7", spoken(600, -12), kRate).kept);
        ASSERT_TRUE(shelf.keep("tone", spoken(600, -12), kRate).kept);
    }
    // Only the first item's text changes. The next shelf reads it through the bundle already open
    // and compares it with the text stored beside each recording.
    std::ofstream(dir.path() / "bundle/sounds/voice.json")
        << R"({"mcAlifSnd_7.opus": {"shown": "إِ"}, "tone.opus": {"shown": "بَ"}})";
    std::set<std::string> used;
    platform::VoiceShelf shelf(data.string(), book.sounds, book.bundle.get(), nullptr,
                               [&](const std::string& id, auto) { used.insert(id); });
    // The outdated recording is still held, as the next check shows, but it is not offered for
    // playing.
    EXPECT_EQ(used, std::set<std::string>{"tone"});
    EXPECT_EQ(shelf.held("mcAlifSnd:_7"), OwnVoices::Held::Stale);
    EXPECT_EQ(shelf.held("tone"), OwnVoices::Held::Current);
    // This clears outdated recordings as well as current ones, so no bytes remain in use.
    shelf.removeAll();
    EXPECT_EQ(shelf.held("tone"), OwnVoices::Held::None);
    EXPECT_EQ(shelf.bytesUsed(), 0u);
}

TEST(OwnVoice, TheCapRefusesARecordingThatWouldPassIt) {
    TempDir dir;
    Book book(dir.path() / "bundle");
    platform::VoiceShelf shelf((dir.path() / "data").string(), book.sounds, book.bundle.get(),
                               nullptr, {}, 4000);
    ASSERT_TRUE(shelf.keep("tone", spoken(300, -12), kRate).kept);
    // Two seconds of voice do not fit beside the first recording under the cap of 4000 bytes, and
    // the refusal must leave the total within it.
    auto outcome = shelf.keep("mcAlifSnd:_7", spoken(2000, -12), kRate);
    EXPECT_FALSE(outcome.kept);
    EXPECT_NE(outcome.reason.find("no room"), std::string::npos);
    EXPECT_LE(shelf.bytesUsed(), shelf.bytesCap());
    // A recording replacing its own old one counts only the difference.
    EXPECT_TRUE(shelf.keep("tone", spoken(400, -12), kRate).kept);
}

// A save cut short at any point (the process killed) leaves a recording that decodes and a
// manifest that names it: the old one or the new, never a broken one.
TEST(OwnVoice, AKillDuringASaveLeavesTheOldOrTheNewRecordingWhole) {
    TempDir dir;
    Book book(dir.path() / "bundle");
    const fs::path data = dir.path() / "data";
    const fs::path file = data / "recordings/tone.opus";
    {
        platform::VoiceShelf shelf(data.string(), book.sounds, book.bundle.get(), nullptr, {});
        // One save is completed before any child starts, so there is an old recording to fall back
        // on even if a kill comes before the child's first save.
        ASSERT_TRUE(shelf.keep("tone", spoken(300, -12), kRate).kept);
    }
    std::mt19937 timing(11);
    for (int round = 0; round < 8; ++round) {
        // The child saves in an endless loop and ends only by SIGKILL. No destructors run in it
        // then, so its copy of the temporary folder object does not delete the parent's files.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            platform::VoiceShelf shelf(data.string(), book.sounds, book.bundle.get(), nullptr, {});
            // The lengths go round from 300 to 700 ms, so each save replaces the file with
            // different contents.
            for (int k = 0;; ++k) shelf.keep("tone", spoken(300 + 100 * (k % 5), -12), kRate);
        }
        ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(2000, 40000)(timing)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // The child has been waited for by now, so nothing is still writing. A missing or
        // half-written file would fail to decode.
        EXPECT_NE(platform::decodeOpus(readFile(file), 48000), nullptr) << round;
        auto manifest = nlohmann::json::parse(readFile(data / "recordings/manifest.json"));
        EXPECT_EQ(manifest["recordings"]["tone"]["file"], "tone.opus") << round;
        platform::VoiceShelf after(data.string(), book.sounds, book.bundle.get(), nullptr, {});
        // The text recorded in the manifest must have survived too, or the recording would not
        // count as current.
        EXPECT_EQ(after.held("tone"), OwnVoices::Held::Current) << round;
    }
}

// The whole path on the headless host: the WAV arrives as the virtual clock runs, is kept,
// and from then on the item plays the grown-up's recording, lasting as long as they spoke.
TEST(OwnVoice, ACaptureOnTheHeadlessHostPlaysInsteadOfTheBooksRecording) {
    TempDir dir;
    const fs::path wav = dir.path() / "voice.wav";
    std::ofstream(wav, std::ios::binary) << wavBytes(spoken(700, -10), kRate);
    platform::HeadlessConfig config;
    config.dataDir = (dir.path() / "data").string();
    config.bundle = rt::openBundle(LECTERN_FIXTURE_DIR);
    std::string error;
    // The capture file has to be set before the host is built from this configuration.
    ASSERT_TRUE(config.apply("capture.file", wav.string(), error)) << error;
    std::map<std::string, rt::SoundFile> files = {{"tone", {"sounds/tone.opus", 500}}};
    rt::Stage stage{750, 1334, 60};
    platform::HeadlessHost host(config, {{"tone", 500}}, files);
    host.attach(stage);
    platform::Services services = host.services();
    ASSERT_TRUE(services.capture && services.voices);
    ASSERT_TRUE(services.capture->available());
    // Measured before anything is recorded, as the length to compare with while the own voice is
    // in use and after it is removed.
    const size_t bookSamples = host.audio().decoded("tone")->samples.size();

    ASSERT_TRUE(services.capture->start(error)) << error;
    EXPECT_EQ(services.capture->rate(), kRate);
    std::vector<int16_t> heard;
    for (int i = 0; i < 13; ++i) {  // 1.3 s in steps, as a level meter would take them
        host.advance(100);
        // Each take returns only what arrived since the last one, so the parts are joined here.
        // Thirteen steps of 100 ms cover the whole file: 300 + 700 + 300 ms, or 20800 samples.
        auto part = services.capture->take();
        heard.insert(heard.end(), part.begin(), part.end());
    }
    services.capture->stop();
    EXPECT_EQ(heard.size(), static_cast<size_t>(kRate * 1.3));
    ASSERT_TRUE(services.voices->keep("tone", heard, services.capture->rate()).kept);

    auto own = host.audio().decoded("tone");
    ASSERT_NE(own, nullptr);
    // This sound was already decoded once above, so keeping a recording must also replace the
    // decoded copy, not just the file.
    EXPECT_NE(own->samples.size(), bookSamples);
    const double ms = static_cast<double>(own->samples.size()) * 1000 / platform::kOutputRate;
    EXPECT_GT(ms, 700);
    int channel = services.audio->play("tone");
    // The checks stand 20 ms before and 20 ms after the end of the own recording. At more than 700
    // ms it outlasts the 500 given for the book's, so the playing time must follow what was
    // recorded.
    host.advance(ms - 20);
    EXPECT_TRUE(services.audio->isPlaying(channel));
    host.advance(40);
    EXPECT_FALSE(services.audio->isPlaying(channel));

    services.voices->remove("tone");
    EXPECT_EQ(host.audio().decoded("tone")->samples.size(), bookSamples);
}

TEST(OwnVoice, WithoutACaptureFileThereIsNoMicrophone) {
    platform::HeadlessCapture capture("", [] { return 0.0; });
    EXPECT_FALSE(capture.available());
    std::string why;
    EXPECT_FALSE(capture.start(why));
    EXPECT_FALSE(why.empty());
    // A path that leads to no file still counts as available. The failure comes from start, and
    // its reason names the path.
    platform::HeadlessCapture broken("/nonexistent/voice.wav", [] { return 0.0; });
    EXPECT_TRUE(broken.available());
    EXPECT_FALSE(broken.start(why));
    EXPECT_NE(why.find("/nonexistent/voice.wav"), std::string::npos);
}

}  // namespace
