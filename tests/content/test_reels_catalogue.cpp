/*
 * Checks a hand-kept catalogue of sound reels against the built bundle, both as data and in play.
 * catalogue() gives the expected segments and endings; checkReel() first compares them with the
 * symbol's labels and action tags, then has a ReelProbe play chosen segments on the app's stage.
 * The probe sets the session's loop flag itself, so a segment is seen both coming to rest and
 * starting again. A small fixture reel goes through the same checks, which tests the probe without
 * the primer's bundle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "../app/AppHarness.h"
#include "app/Lectern.h"
#include "app/timeline/SoundReel.h"
#include "runtime/Library.h"

using app::Lectern;
using app::testing::AppHarness;

namespace {

// How a segment ends. Loop and Alpha segments both start again while looping is on, and Plain ones
// rest; the kinds also differ in the tag on the end frame.
enum class End { Loop, Plain, Alpha };

// One expected reel, with segments numbered from 1 to `segments`. The defaults let a row of just a
// name and a number stand for a reel whose segments all loop.
struct Reel {
    const char* name;
    int segments;
    // Kinds that differ from the reel's usual one, by segment number.
    End usual = End::Loop;
    // With a usual kind of Loop, {{31, End::Plain}} in a reel of 31 makes 1 to 30 loop and 31
    // rest.
    std::map<int, End> other = {};
    // Known end frames by segment number.
    std::map<int, int> ends = {};
};

std::map<int, int> alphabetEnds() {
    const int frames[] = {65,   196,  326,  464,  603,  731,  873,  1021, 1163, 1302, 1448,
                          1582, 1731, 1887, 2037, 2175, 2321, 2458, 2611, 2754, 2896, 3042,
                          3186, 3323, 3465, 3608, 3741, 3878, 4014, 4164, 4434, 4691};
    std::map<int, int> out;
    // Shifts from the array's zero-based places to segment numbers: out[1] is 65 and out[32] is
    // 4691.
    for (int k = 1; k <= 32; ++k) out[k] = frames[k - 1];
    return out;
}

// The primer's 67 reels.
std::vector<Reel> catalogue() {
    // Reels with known end frames or unusual kinds are written out in full; the rest are grouped
    // below by number of segments.
    std::vector<Reel> reels = {
        {"mcAlifSnd", 32, End::Alpha, {}, alphabetEnds()},
        {"btnDamma", 31, End::Loop, {{31, End::Plain}}, {{1, 123}, {30, 5882}, {31, 6062}}},
        {"btnDammaZabarZairMix",
         31,
         End::Loop,
         {{31, End::Plain}},
         {{1, 153}, {30, 6162}, {31, 6342}}},
        {"sndDammaZabarZairExcercise",
         31,
         End::Loop,
         {{31, End::Plain}},
         {{1, 153}, {30, 6521}, {31, 6701}}},
        {"zabar_snd", 31, End::Loop, {}, {{1, 138}, {30, 6096}, {31, 6274}}},
        {"snd7exc",
         6,
         End::Loop,
         {},
         {{1, 341}, {2, 738}, {3, 1113}, {4, 2327}, {5, 3586}, {6, 4792}}},
        {"voweli_snd", 2, End::Loop, {}, {{1, 530}, {2, 1048}}},
        {"vowelu_snd", 2, End::Loop, {}, {{1, 547}, {2, 1019}}},
        {"lesson4_snduu", 1, End::Loop, {}, {{1, 572}}},
        {"sndAbIbUb", 31, End::Loop, {}, {{31, 7161}}},
    };
    const std::map<int, std::vector<const char*>> bySize = {
        {31, {"mcch3_3"}},
        {23, {"sndAnaHua"}},
        {18, {"mcBiJi", "mcBuJu", "mcDaDa", "sndSaffa"}},
        {15, {"mcSndMatra"}},
        {14, {"mcAaFa"}},
        {12, {"mcIdggham2", "mcLesson10"}},
        {11, {"mcIdggham1"}},
        {10, {"mcLesson5", "mcLesson5_1", "mcLesson5_1_bini", "mcLesson5_1_kata", "sndAllama",
              "sndBiJi",   "sndfawqaha",  "sndHaza",          "sndHuUoo",         "sndInaban",
              "sndLawLay", "sndLesson7",  "sndLuMu",          "sndMaaKum",        "sndMadda",
              "sndMinHum", "sndNuSukin",  "sndRusulihi",      "sndShayin",        "sndTaqi",
              "sndUnBun",  "sndWalla",    "sndWanWan"}},
        {9,
         {"mcLessonAa_aba_dma", "mcLessonAa_aba_ibi", "sndAayatina", "sndAwAy", "sndIlaha",
          "sndTaaRaa"}},
        {8, {"mcLesson5_2", "sndAnBan", "sndWalakinna", "sndYusran"}},
        {6, {"mcLesson5_2_dwaraba", "mcLesson5_2_shukhuzu", "sndAyNi"}},
        {5, {"sndSmallMeem", "sndStop2"}},
        {4, {"less2_snd", "mcNoonQutni", "sndAaBuDu", "sndFilimi", "sndStop1"}},
        {3, {"lesson3_snd", "sndIshaqa"}},
        {2, {"lesson4_snd"}},
    };
    // These reels get no known end frames, so checkReel plays just their first and last segments.
    for (const auto& [size, names] : bySize)
        for (const char* name : names) reels.push_back({name, size});
    return reels;
}

const char* tagOf(End kind) {
    switch (kind) {
        case End::Loop:
            return "loopEnd";
        case End::Plain:
            return "plainEnd";
        case End::Alpha:
            return "alphaEnd";
    }
    return "";
}

// Reels played on the app's own stage, the way a tap plays them.
class ReelProbe {
  public:
    explicit ReelProbe(AppHarness& app) : _app(app) {}

    // A fresh instance of `symbol` on the main timeline, on its idle frame.
    rt::Clip* place(const std::string& symbol) {
        // Takes the previous instance off the stage, so that two probes do not run side by side.
        if (_reel) _reel->removeFromParent();
        _reel = _app.library().instantiateClip(symbol);
        if (!_reel) return nullptr;
        _reel->setName("reelProbe");
        _app.lectern()->addChild(_reel);
        _reel->enterFirstFrame();
        // The probe keeps shared ownership; the plain pointer is for use while the probe still
        // holds this reel.
        return _reel.get();
    }

    // Plays segment `k` with the loop off; the frame it comes to rest on, or none when it
    // never stops within `limit` frames.
    std::optional<int> endOf(int k, int limit) {
        // With looping on, a looping segment would not come to rest and its end frame could not be
        // read.
        _app.session().sound.looping = false;
        if (!app::SoundReel::playSegment(*_reel, "_" + std::to_string(k))) return std::nullopt;
        for (int i = 0; i < limit && _reel->isPlaying(); ++i) _app.frames(1);
        // Still playing here means the limit ran out, which is reported apart from a real end
        // frame.
        if (_reel->isPlaying()) return std::nullopt;
        return _reel->currentFrame();
    }

    // Plays segment `k` to its end with the loop on and one frame more: whether it has started
    // again from its label.
    bool repeats(int k, int limit) {
        std::string label = "_" + std::to_string(k);
        _app.session().sound.looping = true;
        // The session needs the label as well as the flag: it is set before play so that the two
        // agree by the time the end frame is reached.
        _app.session().sound.segment = label;
        app::SoundReel::playSegment(*_reel, label);
        int start = _reel->frameOfLabel(label);
        for (int i = 0; i < limit; ++i) {
            // Steps before looking, because the clip sets out from the label and would otherwise
            // count as repeated at once.
            _app.frames(1);
            if (!_reel->isPlaying()) return false;
            if (_reel->currentFrame() == start) return true;
        }
        return false;
    }

  private:
    AppHarness& _app;
    std::shared_ptr<rt::Clip> _reel;
};

std::vector<int> segmentLabels(const rt::SymbolDef& def) {
    // Matches the whole label and refuses a leading zero, so "_12" counts while "_0", "_01" and
    // "_1a" do not.
    static const std::regex segment("_([1-9][0-9]*)");
    std::vector<int> out;
    for (const auto& [label, frame] : def.labels) {
        std::smatch m;
        if (std::regex_match(label, m, segment)) out.push_back(std::stoi(m[1]));
    }
    // Sorts as numbers, since in text order "_10" comes before "_2".
    std::sort(out.begin(), out.end());
    return out;
}

// The tag on a segment's end frame, found from the bundle: the first end tag after the label.
std::string endTagAfter(const rt::SymbolDef& def, int fromFrame) {
    // Relies on actions being in rising frame order, so the first end tag met is the nearest. An
    // empty result matches no kind and fails the check.
    for (const auto& [frame, tags] : def.actions) {
        if (frame < fromFrame) continue;
        for (const auto& tag : tags)
            if (tag == "loopEnd" || tag == "plainEnd" || tag == "alphaEnd") return tag;
    }
    return "";
}

// Data checks come first and playing second. A failed assertion leaves this function alone, so the
// catalogue test still goes on to the next reel.
void checkReel(AppHarness& app, const Reel& reel) {
    SCOPED_TRACE(reel.name);
    const rt::SymbolDef* def = app.library().symbol(reel.name);
    ASSERT_NE(def, nullptr) << "no such symbol";
    EXPECT_TRUE(def->className == "SoundReel" || std::string(reel.name) == "mcAlifSnd")
        << "class " << def->className;
    std::vector<int> expected(static_cast<size_t>(reel.segments));
    std::iota(expected.begin(), expected.end(), 1);
    // Demands 1 to `segments` without gaps or extras, and must stop here on a mismatch because
    // labels.at() below throws on a missing label.
    ASSERT_EQ(segmentLabels(*def), expected);
    for (int k = 1; k <= reel.segments; ++k) {
        End kind = reel.other.count(k) ? reel.other.at(k) : reel.usual;
        EXPECT_EQ(endTagAfter(*def, def->labels.at("_" + std::to_string(k))), tagOf(kind))
            << "segment " << k;
    }

    ReelProbe probe(app);
    rt::Clip* clip = probe.place(reel.name);
    ASSERT_NE(clip, nullptr);
    // The whole timeline's length is enough frames for any one segment to reach its end.
    int limit = clip->totalFrames();
    // The first and the last segment always, and every segment whose end frame is known.
    std::map<int, int> play = reel.ends;
    // Zero marks an end frame that is not known. A reel of 31 with no known ends plays 1 and 31; a
    // reel of one segment is played once.
    for (int k : {1, reel.segments})
        if (!play.count(k)) play[k] = 0;
    for (const auto& [k, known] : play) {
        std::optional<int> end = probe.endOf(k, limit);
        ASSERT_TRUE(end.has_value()) << "segment " << k << " never stops";
        EXPECT_GT(*end, clip->frameOfLabel("_" + std::to_string(k))) << "segment " << k;
        if (known) {
            EXPECT_EQ(*end, known) << "segment " << k;
        }
        End kind = reel.other.count(k) ? reel.other.at(k) : reel.usual;
        // Runs on the same instance that endOf() left resting, so it also shows that a stopped
        // reel can be played again.
        EXPECT_EQ(probe.repeats(k, limit), kind != End::Plain) << "segment " << k;
    }
}

TEST(ReelCatalogue, TheProbeReadsASmallReader) {
    AppHarness app(AppHarness::fixture("sound/reader"));
    // Segment 1 loops and ends on frame 4; segment 2 is plain and ends on frame 7, so both answers
    // of repeats() are exercised.
    checkReel(app, {"sndPlain", 2, End::Loop, {{2, End::Plain}}, {{1, 4}, {2, 7}}});
}

TEST(ReelCatalogue, EveryReelOfThePrimer) {
    if (!AppHarness::realBundleBuilt()) GTEST_SKIP() << "the primer's bundle is not built";
    AppHarness app(AppHarness::realBundle());
    std::vector<Reel> reels = catalogue();
    int segments = 0, plain = 0, alpha = 0;
    for (const Reel& reel : reels) {
        segments += reel.segments;
        // Counting the exceptions counts the plain ends because every exception in the catalogue
        // is Plain; another kind there would need its own sum. The looping ones are what remains:
        // 760 - 3 - 32 = 725.
        plain += static_cast<int>(reel.other.size());
        if (reel.usual == End::Alpha) alpha += reel.segments;
        checkReel(app, reel);
    }
    // The catalogue itself: 67 reels, 760 segments, 725 looping, 3 plain, 32 alphabet ends.
    EXPECT_EQ(reels.size(), 67u);
    EXPECT_EQ(segments, 760);
    EXPECT_EQ(plain, 3);
    EXPECT_EQ(alpha, 32);
    // No reel of the bundle is missing from the catalogue.
    std::set<std::string> listed;
    for (const Reel& reel : reels) listed.insert(reel.name);
    // The opposite direction, a listed reel absent from the bundle, is caught by checkReel's
    // symbol lookup.
    for (const auto& [name, def] : app.library().symbols())
        if (def.className == "SoundReel") {
            EXPECT_TRUE(listed.count(name)) << name;
        }
}

}  // namespace
