// The recording mode: the grown-up records any item through the headless microphone, and from
// then on the item plays their voice, wherever and however the book plays it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "AppHarness.h"
#include "app/record/AwaitingItems.h"
#include "app/record/VoiceMode.h"
#include "app/ui/CreditsScreen.h"
#include "app/ui/GrownUpsScreen.h"
#include "app/ui/ParentGate.h"
#include "platform/common/SoundCache.h"
#include "platform/common/VoiceShelf.h"
#include "runtime/TextField.h"

namespace {

using app::VoiceMode;
using app::testing::AppHarness;
using Held = platform::OwnVoices::Held;
namespace fs = std::filesystem;

// A WAV of 0.3 s of room noise, `voiceMs` of a voiced buzz at `peak` (0: none), 0.3 s of noise.
fs::path writeWav(const std::string& name, double voiceMs, double peak) {
    // Samples are mono at 16000 a second, so 700 ms of voice gives a body of 11200 between two
    // pads of 4800: 20800 in all, or 1.3 s.
    const int rate = 16000;
    std::vector<int16_t> samples;
    auto pad = static_cast<size_t>(rate * 0.3), body = static_cast<size_t>(voiceMs * rate / 1000);
    for (size_t i = 0; i < pad * 2 + body; ++i) {
        double v = 30 * std::sin(static_cast<double>(i) * 0.37);  // a steady hum of the room
        // The buzz is 180 Hz with its next three harmonics, each weaker by its number. The weights
        // 1 + 1/2 + 1/3 + 1/4 come to about 2.08, so after the division by 1.6 the sum stays under
        // 1.31 times peak. At 12000 that is below 15700 and fits the 16-bit cast; a peak above
        // about 25000 might not. A peak of 0 leaves only the hum.
        if (i >= pad && i < pad + body)
            for (int h = 1; h <= 4; ++h)
                v += peak / 1.6 / h * std::sin(2 * M_PI * 180 * h * static_cast<double>(i) / rate);
        samples.push_back(static_cast<int16_t>(v));
    }
    // Writes the lowest n bytes of v, least significant first, as WAV wants whatever the machine's
    // own byte order: 16000 in four bytes goes out as 80 3e 00 00 in hex.
    auto le = [](std::ofstream& out, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) out.put(static_cast<char>(v >> (8 * i) & 0xff));
    };
    fs::path path = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + ".wav");
    std::ofstream out(path, std::ios::binary);
    // Two bytes a sample. The RIFF size below counts what follows it: 36 bytes of headers and then
    // this data.
    const auto data = static_cast<uint32_t>(samples.size() * 2);
    out << "RIFF";
    le(out, 36 + data, 4);
    out << "WAVEfmt ";
    // The format block in its fixed order: its own length of 16, PCM, one channel, samples a
    // second, bytes a second, bytes a sample frame, bits a sample. The rate and the bytes a second
    // repeat what rate implies, so a change of rate must be made here too.
    for (auto [v, n] :
         {std::pair{16u, 4}, {1u, 2}, {1u, 2}, {16000u, 4}, {32000u, 4}, {2u, 2}, {16u, 2}})
        le(out, v, n);
    out << "data";
    le(out, data, 4);
    for (int16_t s : samples) le(out, static_cast<uint16_t>(s), 2);
    // The stream is flushed and closed as it goes out of scope here, so the caller gets the path
    // of a complete file. The process id in the name keeps test processes running side by side
    // from writing over each other; within one process each name must differ, or the later file
    // replaces the earlier.
    return path;
}

// The sound fixture's reader with a microphone fed from `wav` (none: no microphone).
class Reader : public AppHarness {
  public:
    explicit Reader(const fs::path& wav)
        : AppHarness(fixture("sound/reader"), [&](platform::HeadlessConfig& c) {
              if (!wav.empty()) c.captureFile = wav.string();
          }) {
        // The start screen gets time to settle before Play is tapped, and the book time to open
        // before a test asks for a page.
        advance(500);
        click("btnPlay");
        advance(800);
    }
    void page(int k) {
        clip("mcCon")->gotoAndStop(k);
        lectern()->refreshPage();
    }
    // Taking the sounds empties the harness's list, so each call reports only what was played
    // since the last one. Tests call it bare just before a step to drop what came earlier.
    std::vector<std::string> plays() {
        std::vector<std::string> out;
        for (const auto& e : takeSounds())
            if (e.kind == platform::SoundEvent::Kind::Play) out.push_back(e.id);
        return out;
    }
    // Null while the mode is off, so tests call through it only after enter() has succeeded.
    VoiceMode* mode() const { return VoiceMode::current(session()); }
    // Record, speak for `ms`, stop, keep.
    void recordAndKeep(double ms) {
        // An item must have been tapped in the mode first, since that brings up the bar. To hear
        // the whole of a writeWav file, ms should cover the voice and both pads: 1300 for a voice
        // of 700.
        click("mcVoiceMode.mcVoiceBar.btnVoiceRecord");
        advance(ms);
        click("mcVoiceMode.mcVoiceBar.btnVoiceStop");
        click("mcVoiceMode.mcVoiceBar.btnVoiceKeep");
    }
    // Empty when the bar or its field is not there, so it can be streamed into a failure message
    // at any time.
    std::string status() const {
        auto* field = at<rt::TextField>("mcVoiceMode.mcVoiceBar.txtVoiceStatus");
        return field ? field->text() : "";
    }
};

// One item to record: path is what gets tapped, both to choose it in the mode and to play it
// afterwards, and recording is the id expected from both taps.
struct ItemCase {
    const char* kind;
    int page;
    const char* path;
    const char* recording;  // empty: the drill's tile, dealt at random
};

TEST(VoiceMode, EveryKindOfItemPlaysTheGrownUpsRecordingOnceKept) {
    const fs::path wav = writeWav("every-kind", 700, 12000);
    const ItemCase cases[] = {
        {"panel", 2, "mcCon.mcPanel.btnCon1.btn2", "sndThree:_2"},
        {"panel of another reel", 3, "mcCon.mcPanel.mcBtnCon.btn1", "sndPlain:_1"},
        {"drill tile", 8, "mcCon.mcDrill.mcRandomAlim.t2", ""},
        {"exercise", 2, "mcExc", "Excercise"},
    };
    for (const ItemCase& c : cases) {
        SCOPED_TRACE(c.kind);
        Reader app(wav);
        app.page(c.page);
        std::string id = c.recording;
        // The tile's frame tells which letter was dealt: on frame 5 the id is mcAlifSnd:_5. It is
        // read from the page as it stands, and the same tile is tapped later.
        if (id.empty()) id = "mcAlifSnd:_" + std::to_string(app.clip(c.path)->currentFrame());
        // The length of the book's own sound, taken before anything is recorded, is what later
        // tells the two voices apart, as both play under the same id.
        const size_t book = app.host().audio().decoded(id)->samples.size();
        ASSERT_TRUE(VoiceMode::enter(app.session()));
        app.plays();
        app.click(c.path);
        EXPECT_TRUE(app.plays().empty()) << "a tap in the mode plays nothing";
        ASSERT_EQ(app.mode()->item(), id);
        EXPECT_TRUE(app.shown("mcVoiceMode.mcVoiceBar"));
        app.recordAndKeep(1300);
        EXPECT_EQ(app.session().services.voices->held(id), Held::Current) << app.status();
        std::string file = id;
        // The file is named after the id without its colon: sndThree:_2 is kept as
        // sndThree_2.opus.
        std::erase(file, ':');
        EXPECT_TRUE(fs::exists(fs::path(app.dataDir()) / "recordings" / (file + ".opus")));

        VoiceMode::leave(app.session());
        app.click(c.path);
        EXPECT_EQ(app.plays(), std::vector<std::string>{id});
        // What the play decoded is the grown-up's: 0.7 s spoken, kept with its short tail.
        const size_t own = app.host().audio().decoded(id)->samples.size();
        EXPECT_NE(own, book);
        // Between 0.75 and 0.95 s passes. The microphone's file lasts 1.3 s, so this also shows
        // that most of the room noise around the voice was cut away.
        EXPECT_NEAR(static_cast<double>(own) / platform::kOutputRate, 0.85, 0.1);

        // Removing the recording must bring the book's sound back at once, with no decoded copy of
        // the grown-up's voice left in use.
        app.session().services.voices->remove(id);
        EXPECT_EQ(app.host().audio().decoded(id)->samples.size(), book);
    }
}

// Listen before Keep: the take plays for the item as it would be kept, and nothing is written
// until it is kept; closing the bar gives the item what it had.
TEST(VoiceMode, ATakeIsHeardBeforeItIsKept) {
    Reader app(writeWav("listen", 700, 12000));
    app.page(2);
    const std::string id = "sndThree:_2";
    const size_t book = app.host().audio().decoded(id)->samples.size();
    ASSERT_TRUE(VoiceMode::enter(app.session()));
    app.click("mcCon.mcPanel.btnCon1.btn2");
    app.click("mcVoiceMode.mcVoiceBar.btnVoiceRecord");
    app.advance(1300);
    app.click("mcVoiceMode.mcVoiceBar.btnVoiceStop");
    app.plays();
    app.click("mcVoiceMode.mcVoiceBar.btnVoiceListen");
    EXPECT_EQ(app.plays(), std::vector<std::string>{id});
    const size_t take = app.host().audio().decoded(id)->samples.size();
    EXPECT_NEAR(static_cast<double>(take) / platform::kOutputRate, 0.85, 0.1);
    // The sound already decodes to the take, yet the shelf holds nothing for the item: a take
    // being listened to and a recording that is kept are separate states.
    EXPECT_EQ(app.session().services.voices->held(id), Held::None);
    EXPECT_FALSE(fs::exists(fs::path(app.dataDir()) / "recordings/sndThree_2.opus"));
    app.click("mcVoiceMode.mcVoiceBar.btnVoiceCloseBar");
    EXPECT_EQ(app.host().audio().decoded(id)->samples.size(), book);
}

// Refusal is tried at two levels: straight on the shelf, over a recording that exists, and then
// through the bar with a quiet microphone, where the reason must reach the status text.
TEST(VoiceMode, ARefusedTakeSaysWhyAndKeepsTheOldRecording) {
    const fs::path good = writeWav("good", 600, 12000), quiet = writeWav("quiet", 600, 0);
    Reader first(good);
    first.page(2);
    ASSERT_TRUE(VoiceMode::enter(first.session()));
    first.click("mcCon.mcPanel.btnCon1.btn2");
    first.recordAndKeep(1200);
    ASSERT_EQ(first.session().services.voices->held("sndThree:_2"), Held::Current);
    const fs::path file = fs::path(first.dataDir()) / "recordings/sndThree_2.opus";
    const auto size = fs::file_size(file);

    // The same data folder, now with a microphone that hears only the room.
    platform::VoiceShelf shelf(first.dataDir(), first.library().sounds(), &first.library().bundle(),
                               nullptr, {});
    // One second of a constant level of 12, with no voice in it. The unchanged file size stands as
    // the sign that the kept recording was not overwritten.
    auto outcome = shelf.keep("sndThree:_2", std::vector<int16_t>(16000, 12), 16000);
    EXPECT_FALSE(outcome.kept);
    EXPECT_EQ(fs::file_size(file), size);

    Reader second(quiet);
    second.page(2);
    ASSERT_TRUE(VoiceMode::enter(second.session()));
    second.click("mcCon.mcPanel.btnCon1.btn2");
    second.recordAndKeep(1200);
    EXPECT_NE(second.status().find("too quiet"), std::string::npos) << second.status();
    // The second reader never had a recording for this item, so a refused take must leave it with
    // none.
    EXPECT_EQ(second.session().services.voices->held("sndThree:_2"), Held::None);
}

TEST(VoiceMode, TheBarStopsAtTenSecondsAndTheBackKeyClosesItThenTheMode) {
    // With its pads the file runs 12.6 s, longer than the 11 s waited below, so the recording ends
    // by the bar's limit and not because the microphone ran dry.
    Reader app(writeWav("long", 12000, 12000));
    app.page(2);
    ASSERT_TRUE(VoiceMode::enter(app.session()));
    app.click("mcCon.mcPanel.btnCon1.btn2");
    app.click("mcVoiceMode.mcVoiceBar.btnVoiceRecord");
    EXPECT_TRUE(app.mode()->recording());
    app.advance(11000);
    EXPECT_FALSE(app.mode()->recording());
    // Stop was never tapped: a take ended by the limit can be kept like any other.
    app.click("mcVoiceMode.mcVoiceBar.btnVoiceKeep");
    EXPECT_EQ(app.session().services.voices->held("sndThree:_2"), Held::Current) << app.status();
    app.namedKey("back");
    EXPECT_FALSE(app.shown("mcVoiceMode.mcVoiceBar"));
    EXPECT_NE(app.mode(), nullptr);
    app.namedKey("back");
    EXPECT_EQ(app.mode(), nullptr);
    EXPECT_FALSE(app.node("mcVoiceMode"));
}

TEST(VoiceMode, EnteringSilencesEverythingAndMarksTheItems) {
    Reader app(writeWav("marks", 600, 12000));
    app.page(2);
    app.click("mcCon.mcPanel.btnCon1.btn2");
    // Drops the tap's own play, so the events read after entering belong to the entering alone.
    app.takeSounds();
    ASSERT_TRUE(VoiceMode::enter(app.session()));
    auto events = app.takeSounds();
    ASSERT_FALSE(events.empty());
    // The stop has to come last; a sound started after it would go on into the mode.
    EXPECT_EQ(events.back().kind, platform::SoundEvent::Kind::StopAll);
    EXPECT_TRUE(app.host().audio().playing().empty());
    rt::Clip* marks = app.clip("mcVoiceMode.mcVoiceMarks");
    ASSERT_NE(marks, nullptr);
    // Counts the marks by name afresh on each call, since recording an item changes them. The
    // marks clip itself is looked up once and must outlive the recording.
    auto count = [&](const std::string& name) {
        int n = 0;
        for (const auto& m : marks->children()) n += m->name() == name;
        return n;
    };
    const int items = count("mic");
    EXPECT_GT(items, 2);
    EXPECT_EQ(count("micRecorded"), 0);
    app.click("mcCon.mcPanel.btnCon1.btn2");
    app.recordAndKeep(1200);
    // Every card of the page that plays that segment (two panels share the reel) shows it.
    EXPECT_GE(count("micRecorded"), 1);
    // A recorded item's mark changes from mic to micRecorded and none is added or lost, so the sum
    // holds. The next check makes sure that not every item was marked.
    EXPECT_EQ(count("mic") + count("micRecorded"), items);
    EXPECT_LT(count("micRecorded"), items);
}

TEST(VoiceMode, WithoutAMicrophoneThereIsNoModeAndTheScreenSaysSo) {
    Reader app{fs::path()};
    app.takeLog();
    EXPECT_FALSE(VoiceMode::enter(app.session()));
    app::GrownUpsScreen::open(app.session());
    EXPECT_TRUE(app.shown("mcGrownUps.txtVoiceNoMic"));
    // The button must be absent altogether, not just hidden.
    EXPECT_FALSE(app.node("mcGrownUps.btnVoiceRecordMode"));
    auto log = app.takeLog();
    EXPECT_NE(
        std::find(log.begin(), log.end(), "voice: no microphone on this device; recording is off"),
        log.end());
    app.namedKey("back");
    EXPECT_FALSE(app.node("mcGrownUps"));
}

TEST(VoiceMode, TheGrownUpsScreenShowsTheSpaceUsedAndDeletesEverything) {
    Reader app(writeWav("delete", 600, 12000));
    app.page(2);
    ASSERT_TRUE(VoiceMode::enter(app.session()));
    for (const char* item : {"mcCon.mcPanel.btnCon1.btn2", "mcCon.mcPanel.btnCon1.btn3"}) {
        app.click(item);
        app.recordAndKeep(1200);
    }
    VoiceMode::leave(app.session());
    platform::OwnVoices& voices = *app.session().services.voices;
    ASSERT_GT(voices.bytesUsed(), 0u);
    app::GrownUpsScreen::open(app.session());
    auto space = [&] { return app.at<rt::TextField>("mcGrownUps.txtVoiceSpace")->text(); };
    // Rounded up to whole KB: 1 byte shows as 1 KB and 1025 bytes as 2 KB, while 0 stays 0, as the
    // last check expects.
    const std::string kb = std::to_string((voices.bytesUsed() + 1023) / 1024) + " KB";
    EXPECT_EQ(space(), "Your recordings use " + kb + " of 30 MB");
    app.click("mcGrownUps.btnVoiceDeleteAll");
    EXPECT_EQ(voices.bytesUsed(), 0u);
    EXPECT_EQ(voices.held("sndThree:_2"), Held::None);
    EXPECT_FALSE(fs::exists(fs::path(app.dataDir()) / "recordings/sndThree_2.opus"));
    EXPECT_EQ(space(), "Your recordings use 0 KB of 30 MB");
}

// The primer's items that wait for a human come in the order of the book, each on the page that
// first shows it, and the screen lists them under "Items that need your voice".
TEST(VoiceMode, TheItemsThatNeedAVoiceAreListedInTheOrderOfTheBook) {
    if (!AppHarness::realBundleBuilt()) GTEST_SKIP() << "the primer's bundle is not built";
    const fs::path wav = writeWav("awaiting", 600, 12000);
    AppHarness app(AppHarness::realBundle(),
                   [&](platform::HeadlessConfig& c) { c.captureFile = wav.string(); });
    app.advance(600);
    app.click("btnPlay");
    app.advance(1000);
    ASSERT_NE(app.clip("mcCon"), nullptr);
    const platform::OwnVoices& voices = *app.session().services.voices;
    auto items = app::itemsAwaitingVoice(app.library(), voices);
    ASSERT_FALSE(items.empty());
    int awaiting = 0;
    // Each awaiting sound adds one, so the equal totals show that the list leaves none of the
    // library's waiting sounds out.
    for (const auto& [id, sound] : app.library().sounds()) awaiting += voices.awaiting(id);
    EXPECT_EQ(static_cast<int>(items.size()), awaiting);
    // Equal pages are allowed, as one page can be the first to show several items.
    for (size_t k = 1; k < items.size(); ++k)
        EXPECT_LE(items[k - 1].page, items[k].page) << items[k].soundId;
    // Each stands on its page: that page's recordings hold it.
    for (const auto& item : items) {
        app.clip("mcCon")->gotoAndStop(item.page);
        auto here = app.library().recordingsUnder(*app.clip("mcCon"));
        EXPECT_NE(std::find(here.begin(), here.end(), item.soundId), here.end()) << item.soundId;
    }
    app::GrownUpsScreen::open(app.session());
    EXPECT_TRUE(app.shown("mcGrownUps.txtAwaitingTitle"));
    EXPECT_EQ(app.at<rt::TextField>("mcGrownUps.txtAwaitingItem0")->text(),
              voices.itemText(items[0].soundId));
    EXPECT_EQ(app.at<rt::TextField>("mcGrownUps.txtAwaitingPage0")->text(),
              "Page " + std::to_string(items[0].page));
}

TEST(VoiceMode, TheGrownUpsScreenWaitsBehindTheGate) {
    const fs::path wav = writeWav("gate", 600, 12000);
    if (!AppHarness::realBundleBuilt()) GTEST_SKIP() << "the primer's bundle is not built";
    AppHarness app(AppHarness::realBundle(),
                   [&](platform::HeadlessConfig& c) { c.captureFile = wav.string(); });
    app.advance(600);
    app.click("btnPlay");
    app.advance(1000);
    app.click("btnHelp");
    app.advance(700);
    auto* credits = app.session().creditWindow.get();
    ASSERT_NE(credits, nullptr);
    // The credits window is addressed by its place among the lectern's children, looked up once it
    // is open.
    const std::string overlay = "#" + std::to_string(app.lectern()->childIndex(credits));
    app.takeLog();
    app.click(overlay + ".btnGrownUps");
    auto gate = app::ParentGate::current(app.session());
    ASSERT_NE(gate, nullptr);
    EXPECT_FALSE(app.node("mcGrownUps"));
    // The answer is turned into text once, before the first key, so the loop doesn't need the gate
    // again while it closes. An answer of 42 taps btnKey4 and then btnKey2, and the last digit
    // opens the screen with no further key.
    for (char d : std::to_string(gate->answer())) app.click(std::string("parentGate.btnKey") + d);
    ASSERT_TRUE(app.shown("mcGrownUps"));
    auto log = app.takeLog();
    // The log was emptied just before the tap, so the gate's line must be the first thing written.
    EXPECT_EQ(log.front(), "parent gate: asked for btnGrownUps");

    app.click("mcGrownUps.btnVoiceRecordMode");
    // Starting the mode from here also closes the grown-ups' screen, which leaves the book's items
    // free to be tapped.
    EXPECT_FALSE(app.node("mcGrownUps"));
    ASSERT_NE(VoiceMode::current(app.session()), nullptr);
    VoiceMode::leave(app.session());
}

}  // namespace
