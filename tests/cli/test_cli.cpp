/*
 * Checks the `lectern` program from the outside, by its answer lines, its error text and its exit
 * code. Some tests keep a LecternProcess open and talk to it command by command; the others hand
 * runLectern the whole input and look at the Outcome once the program has ended. Answers are
 * parsed into JSON that keeps its key order, so a moved key fails a comparison just as a wrong
 * value does. Data folders are TempDir objects, so what one test stores is not there for the next.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "LecternProcess.h"
#include "main/Driver.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using cli::LecternProcess;
using cli::runLectern;

namespace {

// A folder of its own for one test, gone afterwards.
class TempDir {
  public:
    TempDir() {
        // The process id keeps test programs running side by side apart, and the counter keeps the
        // folders of one program apart, since a test may hold two at once: process 4711 gets
        // lectern-cli-4711-0, then lectern-cli-4711-1.
        static int serial = 0;
        _path = fs::temp_directory_path() /
                ("lectern-cli-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        // Process ids come round again, so a folder of this name may be left from a run that was
        // cut short. create_directories would accept it with its old files in it.
        fs::remove_all(_path);
        fs::create_directories(_path);
    }
    ~TempDir() { fs::remove_all(_path); }
    std::string str() const { return _path.string(); }
    fs::path operator/(const std::string& name) const { return _path / name; }

  private:
    fs::path _path;
};

// Arguments for a run on the fixture bundle with its commands from standard input and a fixed
// seed. Only the folder's path is passed on, so the TempDir must outlive the program.
std::vector<std::string> headless(const TempDir& data) {
    return {"--headless", "--script", "-",      "--assets", LECTERN_FIXTURE_DIR,
            "--data-dir", data.str(), "--seed", "1"};
}

// With exceptions turned off, a line that is not JSON gives a discarded value, and the check
// reports the line while the test goes on. Callers that drop the result still have this checked,
// but not the answer's ok value.
Json parse(const std::string& line) {
    Json j = Json::parse(line, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << line;
    return j;
}

// The keys come in the order the program wrote them, because ordered_json does not sort.
std::vector<std::string> keysOf(const Json& j) {
    std::vector<std::string> keys;
    for (const auto& item : j.items()) keys.push_back(item.key());
    return keys;
}

const std::vector<std::string> kNodeKeys = {
    "kind",   "name",  "symbol",      "visible", "x",      "y",       "scaleX", "scaleY",  "alpha",
    "bounds", "frame", "totalFrames", "label",   "labels", "playing", "text",   "children"};

std::vector<std::string> withPrefix(std::vector<std::string> prefix,
                                    const std::vector<std::string>& rest) {
    prefix.insert(prefix.end(), rest.begin(), rest.end());
    return prefix;
}

// Members are built in this order and destroyed in reverse: the folder exists before its path goes
// into the program's arguments, and it is removed only after the LecternProcess is gone. Swapped,
// the path would be read from a TempDir not yet built.
class Cli : public ::testing::Test {
  protected:
    TempDir data;
    LecternProcess app{headless(data)};
    Json ask(const std::string& command) { return parse(app.ask(command)); }
};

// Each answer is read before the next command is sent: the program must answer every line as it
// arrives, not when its input ends.
TEST_F(Cli, AnswersEachLineAsItArrives) {
    EXPECT_EQ(ask("wait 100"), Json::parse(R"({"ok":true,"t":100})"));
    // Three frames at 60 per second are 3 * 1000 / 60 = 50 ms, so the time goes from 100 to 150.
    // One more gives 166.666..., which the answer rounds to three decimals.
    EXPECT_EQ(ask("frames 3"), Json::parse(R"({"ok":true,"t":150})"));
    EXPECT_EQ(ask("frames 1"), Json::parse(R"({"ok":true,"t":166.667})"));
    EXPECT_EQ(ask("quit"), Json::parse(R"({"ok":true})"));
    EXPECT_EQ(app.finish(), 0);
    EXPECT_TRUE(app.restOfOutput().empty());
}

TEST_F(Cli, EveryCommandAnswersInItsShape) {
    const fs::path png = data / "screen.png";
    struct Case {
        std::string command;
        std::vector<std::string> keys;
    } cases[] = {
        {"wait 10", {"ok", "t"}},
        {"frames 2", {"ok", "t"}},
        {"down 300 650", {"ok"}},
        {"move 310 650", {"ok"}},
        {"up 310 650", {"ok"}},
        {"tap 300 650", {"ok", "target"}},
        {"swipe 300 650 300 700", {"ok"}},
        {"swipe 300 650 300 700 3", {"ok"}},
        {"click btnGo", {"ok"}},
        {"key 49", {"ok"}},
        {"type 12", {"ok"}},
        {"get txtTitle", withPrefix({"ok", "exists"}, kNodeKeys)},
        {"get", withPrefix({"ok", "exists"}, kNodeKeys)},
        {"dump", withPrefix({"ok", "exists"}, kNodeKeys)},
        {"state",
         {"ok", "LOOPING", "FRAME_STR", "creditWindow", "arrBookMe", "main", "page", "focus",
          "textInput", "background"}},
        {"key back", {"ok"}},
        {"app lowmemory", {"ok"}},
        {"sounds", {"ok", "playing", "events"}},
        {"opened", {"ok", "events"}},
        {"log", {"ok", "lines"}},
        {"store", {"ok", "arrBookMe"}},
        {"progress", {"ok", "progress"}},
        {"shot " + png.string(), {"ok"}},
        {"quit", {"ok"}},
    };
    // One process takes all the commands in this order, so each runs in the state the earlier ones
    // left, and `quit` has to stay last.
    for (const auto& k : cases) {
        std::string line = app.ask(k.command);
        EXPECT_EQ(line.find('\n'), std::string::npos);
        Json j = parse(line);
        EXPECT_EQ(keysOf(j), k.keys) << k.command << " -> " << line;
        EXPECT_EQ(j.value("ok", false), true) << k.command << " -> " << line;
    }
    EXPECT_EQ(app.finish(), 0);
}

// The headless host draws only for a screenshot, and each drawing adds its pixel work. A large
// still shape is kept as a picture from its second drawing on, so from the third the display
// drawn again unchanged does the same work each time, less than the first.
TEST_F(Cli, StatsCountThePixelsOfEachDrawing) {
    const std::string png = (data / "screen.png").string();
    auto pixels = [&] { return ask("stats")["pixels"]; };
    EXPECT_EQ(pixels(), Json::parse(R"({"rasterised":0,"copied":0})"));
    ask("frames 10");
    EXPECT_EQ(pixels()["rasterised"], 0) << "nothing drawn without a screenshot";
    std::vector<Json> after = {pixels()};
    for (int k = 0; k < 4; ++k) {
        ask("shot " + png);
        after.push_back(pixels());
    }
    // The counts are running totals, so the work of one drawing is the difference of two readings.
    // `after` holds one from before the shots and one after each of the four: step(0) is the first
    // drawing, step(3) the fourth.
    auto step = [&](int k, const char* key) {
        return after[k + 1][key].get<uint64_t>() - after[k][key].get<uint64_t>();
    };
    EXPECT_GT(step(0, "rasterised"), step(3, "rasterised"));
    EXPECT_GT(step(3, "rasterised"), 0u) << "text and fills are drawn every time";
    // The second drawing, step(1), is left out because it is the one in which the picture of the
    // shape is made.
    EXPECT_EQ(step(2, "rasterised"), step(3, "rasterised"));
    EXPECT_EQ(step(2, "copied"), step(3, "copied"));
}

TEST_F(Cli, NodesAreReportedByPathWithUnnamedChildrenByIndex) {
    Json backdrop = ask("get #0");
    EXPECT_EQ(backdrop["exists"], true);
    EXPECT_EQ(backdrop["kind"], "shape");
    EXPECT_EQ(backdrop["name"], "");
    EXPECT_EQ(backdrop["symbol"], "FxBackdrop");
    // A shape has no timeline, so frame and playing are null and labels is empty, but the keys are
    // still there.
    EXPECT_EQ(backdrop["frame"], nullptr);
    EXPECT_EQ(backdrop["labels"], Json::object());
    EXPECT_EQ(backdrop["playing"], nullptr);

    Json panel = ask("get mcPanel");
    EXPECT_EQ(panel["kind"], "clip");
    EXPECT_EQ(panel["frame"], 1);
    EXPECT_EQ(panel["totalFrames"], 3);
    EXPECT_EQ(panel["label"], "one");
    EXPECT_EQ(panel["labels"].dump(), R"({"one":1,"two":2,"three":3})");
    EXPECT_EQ(panel["playing"], false);
    // A child without a name is listed as # and its index from 0, which is also the way a path
    // reaches it.
    EXPECT_EQ(panel["children"], Json::parse(R"(["#0"])"));
    EXPECT_EQ(panel["bounds"], Json::parse("[100,1000,200,100]"));

    Json inner = ask("get mcPanel.#0");
    EXPECT_EQ(inner["symbol"], "FxRect");
    EXPECT_EQ(inner["bounds"], Json::parse("[100,1000,200,100]"));  // on the display, not local

    Json dot = ask("get imgDot");
    EXPECT_EQ(dot["kind"], "bitmap");
    EXPECT_EQ(dot["scaleX"], 2);
    // Bounds are x, y, width and height with the scaling applied: at scale 2, a width of 16 stands
    // for 8 of the bitmap's own units.
    EXPECT_EQ(dot["bounds"], Json::parse("[10,10,16,16]"));
    EXPECT_EQ(ask("get txtTitle")["text"], "بَ بِ بُ بًا بّ");

    Json root = ask("get");
    EXPECT_EQ(root["children"],
              Json::parse(R"(["#0","txtTitle","btnGo","txtNum","mcPanel","imgDot","btnHidden"])"));
    EXPECT_EQ(root["frame"], 1);
    EXPECT_EQ(root["playing"], true);

    // A path that leads nowhere is an answer and not an error, so ok stays true. The paths try an
    // unknown name, indexes past the end, an index that is no number, an empty step between two
    // dots and a child of a missing parent.
    for (const char* missing : {"get nothing", "get mcPanel.#1", "get #99", "get #x",
                                "get mcPanel..#0", "dump nothing.below"})
        EXPECT_EQ(ask(missing), Json::parse(R"({"ok":true,"exists":false})")) << missing;
}

TEST_F(Cli, DumpNestsTheSubtree) {
    Json panel = ask("dump mcPanel");
    EXPECT_EQ(panel["exists"], true);
    ASSERT_EQ(panel["children"].size(), 1u);
    EXPECT_EQ(keysOf(panel["children"][0]), kNodeKeys);
    EXPECT_EQ(panel["children"][0]["symbol"], "FxRect");

    Json whole = ask("dump");
    ASSERT_EQ(whole["children"].size(), 7u);
    EXPECT_EQ(whole["children"][4]["name"], "mcPanel");
    EXPECT_EQ(whole["children"][4]["children"][0]["symbol"], "FxRect");
}

TEST_F(Cli, TapReportsTheTargetAndFramesMoveTheTimeline) {
    // The target is the name of what was hit. The root has no name and gives an empty string,
    // while a point outside the display gives null.
    EXPECT_EQ(ask("tap 300 650")["target"], "btnGo");
    EXPECT_EQ(ask("tap 5 1300")["target"], "");  // the backdrop is a shape: its clip, the root
    EXPECT_EQ(ask("tap -10 -10")["target"], nullptr);
    // After three taps and one frame the time is one frame's length, so the taps themselves moved
    // no time.
    EXPECT_EQ(ask("frames 1")["t"], 16.667);
    Json root = ask("get");
    EXPECT_EQ(root["frame"], 2);
    EXPECT_EQ(root["label"], "chime");
    EXPECT_EQ(root["playing"], false);
}

TEST_F(Cli, SoundsAreReportedOnceAndStopPlayingWhenTheirTimeIsUp) {
    EXPECT_EQ(ask("sounds"), Json::parse(R"({"ok":true,"playing":[],"events":[]})"));
    ask("frames 1");  // the root enters frame 2, where the tone starts; it lasts 500 ms
    EXPECT_EQ(
        ask("sounds"),
        Json::parse(R"({"ok":true,"playing":["tone"],"events":[{"t":16.667,"play":"tone"}]})"));
    // The tone began at 16.667 and ends at 516.667. Waiting 499 ms reaches 515.667, where it still
    // plays, and 1 ms more reaches its end exactly. The events are empty here because the `sounds`
    // before has already handed out the start.
    ask("wait 499");
    EXPECT_EQ(ask("sounds"), Json::parse(R"({"ok":true,"playing":["tone"],"events":[]})"));
    ask("wait 1");
    EXPECT_EQ(ask("sounds"), Json::parse(R"({"ok":true,"playing":[],"events":[]})"));
}

TEST_F(Cli, TypingGoesToTheFocusedFieldWithinItsRestriction) {
    EXPECT_EQ(ask("type 5")["ok"], true);  // nothing focused yet: nowhere to go
    EXPECT_EQ(ask("get txtNum")["text"], "");
    // The click gives the field the focus. The 5 typed before it was dropped and not kept for
    // later, so the field starts empty.
    ask("click txtNum");
    ask("type 12a3");
    EXPECT_EQ(ask("get txtNum")["text"], "123");
    ask("key 8");
    EXPECT_EQ(ask("get txtNum")["text"], "12");
    // Neither of the spaces inside the quotes reaches the field: 12 becomes 124.
    ask(R"(type " 4 ")");
    EXPECT_EQ(ask("get txtNum")["text"], "124");
}

TEST_F(Cli, BadCommandsAnswerOneLineAndTheRunGoesOn) {
    struct Case {
        std::string command, mustMention;
    } cases[] = {
        {"jump 3", "jump"},
        {"wait", "wait"},
        {"wait soon", "soon"},
        {"wait -5", "wait"},
        {"wait 1e12", "wait"},
        {"frames 2.5", "2.5"},
        {"frames 99999999", "frames"},
        {"tap 1", "tap"},
        {"tap 1 y", "y"},
        {"swipe 0 0 10 10 0", "swipe"},
        {"swipe 0 0 10 10 3601", "from 1 to 3600"},
        {"swipe 0 0 10 10 2147483647", "from 1 to 3600"},
        {"key -1", "from 0 to 1114111"},
        {"key 1114112", "from 0 to 1114111"},
        {"click nothing.here", "nothing.here"},
        {"click btnHidden", "btnHidden"},
        {"key A", "A"},
        {"type", "type"},
        {R"(type "unclosed)", "type"},
        {"get a b", "get"},
        {"state now", "state"},
        {"shot", "shot"},
        {"shot " + (data / "no-such-folder" / "x.png").string(), "x.png"},
    };
    // mustMention is looked for in the error text, which has to name the bad word, the command or
    // the allowed range. Limits are tried just outside: swipe steps 0 and 3601, key codes -1 and
    // 1114112, one past the highest Unicode code point. btnHidden is a node of the fixture, yet a
    // click on it is refused like one on a path that does not exist.
    for (const auto& k : cases) {
        std::string line = app.ask(k.command);
        Json j = parse(line);
        EXPECT_EQ(keysOf(j), (std::vector<std::string>{"ok", "error"}))
            << k.command << " -> " << line;
        EXPECT_EQ(j["ok"], false) << k.command;
        EXPECT_NE(j.value("error", "").find(k.mustMention), std::string::npos)
            << k.command << " -> " << line;
    }
    EXPECT_EQ(ask("wait 0"), Json::parse(R"({"ok":true,"t":0})"));  // nothing above moved time
    EXPECT_EQ(app.finish(), 0);
}

// Width and height from a PNG file's header; {0, 0} when it is not a PNG.
std::pair<int, int> pngSize(const fs::path& file) {
    // The first 24 bytes are enough: the signature with PNG at offset 1, the first chunk's type
    // IHDR at 12, the width at 16 and the height at 20. A missing or shorter file leaves the
    // stream failed and gives {0, 0}.
    std::ifstream in(file, std::ios::binary);
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    if (!in || std::string(reinterpret_cast<char*>(head) + 1, 3) != "PNG" ||
        std::string(reinterpret_cast<char*>(head) + 12, 4) != "IHDR")
        return {0, 0};
    // PNG numbers are big-endian: a width stored as 0, 0, 2, 238 gives 2 * 256 + 238 = 750.
    auto be32 = [&](int at) {
        return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
    };
    return {be32(16), be32(20)};
}

TEST_F(Cli, ShotWritesAPngOfTheDesignArea) {
    const fs::path png = data / "screen.png";
    EXPECT_EQ(ask("shot " + png.string()), Json::parse(R"({"ok":true})"));
    EXPECT_EQ(pngSize(png), std::make_pair(750, 1334));
}

TEST_F(Cli, QuitEndsTheRunAndLaterLinesAreNotRead) {
    // Both lines are sent before an answer is read, so the second may already be waiting when
    // `quit` runs. A single answer in all shows that it was not carried out.
    app.send("quit");
    app.send("wait 10");
    EXPECT_EQ(app.finish(), 0);
    EXPECT_EQ(app.restOfOutput(), std::vector<std::string>{R"({"ok":true})"});
}

// A store file an earlier run left in the data folder, written the way the store writes it.
void writeStore(const fs::path& file, const std::string& value) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // The value goes between single quotes as it stands, so a case must not contain a single quote
    // itself.
    std::string sql =
        "CREATE TABLE kv(key TEXT PRIMARY KEY, value TEXT);"
        "INSERT INTO kv VALUES('arrBookMe', '" +
        value + "');";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

TEST(CliStore, ReportsWhatIsOnDisk) {
    struct Case {
        std::string onDisk;  // empty: no store file
        std::string answer;
    } cases[] = {
        {"", R"({"ok":true,"arrBookMe":null})"},
        {"[true,false,true]", R"({"ok":true,"arrBookMe":[true,false,true]})"},
        {"[1,2]", R"({"ok":true,"arrBookMe":null})"},
        {"not json", R"({"ok":true,"arrBookMe":null})"},
    };
    for (const auto& k : cases) {
        // Each case needs a folder of its own: a file left by the case before would make CREATE
        // TABLE fail.
        TempDir data;
        if (!k.onDisk.empty()) writeStore(data / "bookmarks.sqlite", k.onDisk);
        // `[1,2]` is valid JSON, but its items are not booleans, so it is reported as null like
        // text that cannot be parsed or a file that is not there. None of these is a failure of
        // the run, which ends with code 0.
        auto o = runLectern(headless(data), "store\n");
        EXPECT_EQ(o.code, 0) << o.errors;
        EXPECT_EQ(o.lines, std::vector<std::string>{k.answer}) << k.onDisk;
    }
}

TEST(CliOptions, BadOptionsStopWithOneLineNamingTheFault) {
    TempDir data;
    struct Case {
        std::vector<std::string> args;
        std::string mustMention;
    } cases[] = {
        {{"--bogus"}, "--bogus"},
        // Control bytes in what was typed are shown escaped, on the one line.
        {{"--bo\ngus"}, "'--bo\\ngus'"},
        {{"--headless", "--script", "-", "--set", "vol\x1b[31m\aume=3"}, "vol\\x1b[31m\\x07ume"},
        {{"--headless"}, "--script"},
        {{"--headless", "--script"}, "--script"},
        {{"--headless", "--script", "-", "--seed", "x"}, "--seed"},
        {{"--headless", "--script", "-", "--seed", "-1"}, "--seed"},
        {{"--headless", "--script", "-", "--set", "volume=3"}, "volume"},
        {{"--headless", "--script", "-", "--set", "rating.store=Steam"}, "rating.store"},
        {{"--headless", "--script", "-", "--set", "share.supported"}, "share.supported"},
        {{"--headless", "--script", "-", "--set", "display.safe=60,0,40"}, "display.safe"},
        {{"--headless", "--script", "-", "--set", "display.safe=60,0,-1,0"}, "display.safe"},
        {{"--headless", "--script", "-", "--set", "display.safe=60,0,x,0"}, "display.safe"},
        {{"--headless", "--script", "-", "--set", "display.safe=60,0,401,0"}, "display.safe"},
        {{"--headless", "--script", "-", "--set", "display.safe=1,2,3,4,5"}, "display.safe"},
        {{"--headless", "--script", "-", "--assets"}, "--assets"},
        {{"--headless", "--script", "--data-dir", data.str()}, "--script needs a value"},
        {{"--headless", "--script", "-", "--assets", "--data-dir", data.str()},
         "--assets needs a value"},
        {{"--help=yes"}, "--help"},
        {{"--headless", "--script", (data / "missing.txt").string(), "--assets",
          LECTERN_FIXTURE_DIR},
         "missing.txt"},
        {{"--headless", "--script", data.str(), "--assets", LECTERN_FIXTURE_DIR}, data.str()},
    };
    // An option that follows directly on one needing a value is not taken as that value: `--script
    // --data-dir DIR` is reported as --script without one.
    for (const auto& k : cases) {
        auto o = runLectern(k.args);
        EXPECT_NE(o.code, 0) << k.mustMention;
        EXPECT_TRUE(o.lines.empty()) << k.mustMention;
        // One newline and the prefix at the start together mean a single line of error text. rfind
        // with position 0 can match only at the very start, so it serves as a starts-with test.
        EXPECT_EQ(std::count(o.errors.begin(), o.errors.end(), '\n'), 1) << o.errors;
        EXPECT_EQ(o.errors.rfind("lectern: ", 0), 0u) << o.errors;
        EXPECT_NE(o.errors.find(k.mustMention), std::string::npos) << o.errors;
    }
}

TEST(CliOptions, EverySetKeyAndTheOtherOptionsAreAccepted) {
    TempDir data;
    std::vector<std::string> args = headless(data);
    // All the settings go into one run, each behind its own --set, so this also shows that they
    // can be given together. Their effects are not tested here; the answer to `wait` shows that
    // the run got past its options.
    for (std::string set : {"core.supported=false", "rating.supported=false", "rating.store=Amazon",
                            "rating.retrieve=error:7:offline", "share.supported=false",
                            "tracking.supported=true", "tracking.answer=authorized",
                            "store.failWrites=true", "parent.gate=off", "display.safe=44,0,34,0"}) {
        args.push_back("--set");
        args.push_back(set);
    }
    args.push_back("--platform");
    args.push_back("Android");
    auto o = runLectern(args, "wait 20\n");
    EXPECT_EQ(o.code, 0) << o.errors;
    EXPECT_EQ(o.lines, std::vector<std::string>{R"({"ok":true,"t":20})"});
}

TEST(CliOptions, HelpListsTheOptions) {
    auto o = runLectern({"--help"});
    EXPECT_EQ(o.code, 0);
    std::string text;
    // The newline is put back after each line, so that a usage at the end of a line can be found
    // by it below.
    for (const auto& l : o.lines) text += l + "\n";
    for (const char* option :
         {"--headless", "--script", "--assets", "--data-dir", "--platform", "--seed", "--set",
          "store.failWrites", "tracking.answer", "parent.gate", "display.safe"})
        EXPECT_NE(text.find(option), std::string::npos) << option;
    // Each command's usage stands whole in the help, between a space and a comma or a line's end.
    for (const std::string& usage : lectern::commandUsages())
        EXPECT_TRUE(text.find(" " + usage + ",") != std::string::npos ||
                    text.find(" " + usage + "\n") != std::string::npos)
            << usage;
}

// The primer's own bundle (built next to the program) through the same pipe: it starts, its
// play button opens the reader, and the display is shot at the design size.
TEST(CliBundle, ThePrimerRunsHeadless) {
    // GTEST_SKIP returns from the test, so nothing below runs without the bundle.
    if (!fs::exists(fs::path(LECTERN_ASSETS_DIR) / "library.json"))
        GTEST_SKIP() << "no bundle built";
    TempDir data;
    LecternProcess app({"--headless", "--script", "-", "--assets", LECTERN_ASSETS_DIR, "--data-dir",
                        data.str(), "--seed", "3"});
    Json start = parse(app.ask("state"));
    EXPECT_EQ(start["main"], Json::parse(R"({"frame":1,"label":null})"));
    EXPECT_EQ(start["page"], nullptr);
    EXPECT_EQ(parse(app.ask("get"))["symbol"], "Lectern");
    parse(app.ask("wait 600"));
    EXPECT_EQ(parse(app.ask("click btnPlay")), Json::parse(R"({"ok":true})"));
    parse(app.ask("wait 100"));
    Json reader = parse(app.ask("state"));
    EXPECT_EQ(reader["main"]["label"], "main");
    EXPECT_EQ(reader["page"], 1);
    EXPECT_EQ(parse(app.ask("get mcCon"))["exists"], true);
    const fs::path png = data / "reader.png";
    EXPECT_EQ(parse(app.ask("shot " + png.string())), Json::parse(R"({"ok":true})"));
    EXPECT_EQ(pngSize(png), std::make_pair(750, 1334));
    EXPECT_EQ(parse(app.ask("quit")), Json::parse(R"({"ok":true})"));
    EXPECT_EQ(app.finish(), 0) << app.errors();
}

// The bundle packed into its archive answers every command as its folder does.
TEST(CliBundle, AnArchiveRunsLikeItsFolder) {
    const std::string script = "wait 600\ntap 400 700\nwait 300\nsounds\ndump\nquit\n";
    std::vector<std::string> answers[2];
    const char* bundles[] = {LECTERN_FIXTURE_DIR, LECTERN_FIXTURE_ARCHIVE};
    for (int i = 0; i < 2; ++i) {
        // Both runs have the same seed and an empty data folder, so the form of the bundle is the
        // only difference between them.
        TempDir data;
        auto o = runLectern({"--headless", "--script", "-", "--assets", bundles[i], "--data-dir",
                             data.str(), "--seed", "1"},
                            script);
        EXPECT_EQ(o.code, 0) << o.errors;
        answers[i] = o.lines;
    }
    // One answer for each of the six commands. Without this count, two runs that both failed with
    // no output would pass as equal.
    EXPECT_EQ(answers[0].size(), 6u);
    EXPECT_EQ(answers[0], answers[1]);
}

TEST(CliBundle, ADamagedArchiveStopsWithOneLine) {
    TempDir dir, data;
    const std::string archive = (dir / "assets.lpk").string();
    std::string bytes;
    {
        std::ifstream in(LECTERN_FIXTURE_ARCHIVE, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    bytes.resize(bytes.size() / 2);  // a download cut short
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before the program opens it.
    std::ofstream(archive, std::ios::binary) << bytes;
    auto o =
        runLectern({"--headless", "--script", "-", "--assets", archive, "--data-dir", data.str()},
                   "wait 10\n");
    EXPECT_EQ(o.code, 1);
    EXPECT_TRUE(o.lines.empty());
    EXPECT_EQ(std::count(o.errors.begin(), o.errors.end(), '\n'), 1) << o.errors;
    EXPECT_NE(o.errors.find(archive), std::string::npos) << o.errors;
    EXPECT_NE(o.errors.find("not a bundle archive"), std::string::npos) << o.errors;
}

// A FIFO or a device named as the bundle is refused at once: the start neither waits for a
// writer nor reads without end.
TEST(CliBundle, AFifoOrADeviceAsTheBundleStopsWithOneLine) {
    TempDir dir, data;
    const std::string fifo = (dir / "assets.lpk").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The device name is made a std::string because the items of a braced list must share one type
    // for the loop to take it.
    for (const std::string& assets : {fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(assets);
        auto o = runLectern(
            {"--headless", "--script", "-", "--assets", assets, "--data-dir", data.str()},
            "wait 10\n");
        EXPECT_EQ(o.code, 1);
        EXPECT_TRUE(o.lines.empty());
        EXPECT_EQ(std::count(o.errors.begin(), o.errors.end(), '\n'), 1) << o.errors;
        EXPECT_NE(o.errors.find(assets + ": not a bundle"), std::string::npos) << o.errors;
    }
}

TEST(CliBundle, ABrokenBundleStopsWithOneLine) {
    struct Case {
        std::string name, library, mustMention;  // library empty: no library.json at all
    } cases[] = {
        {"missing", "", "library.json"},
        {"malformed", "{\"format\": 1, \"root\": ", "library.json"},
        {"unknownChild",
         R"({"format":1,"root":"Main","symbols":{"Main":{"kind":"clip","children":[{"name":"a","symbol":"Nope"}]}}})",
         "Nope"},
        {"rootNotAClip",
         R"({"format":1,"root":"Main","symbols":{"Main":{"kind":"shape","items":[]}}})", "Main"},
        {"missingFont",
         R"({"format":1,"root":"Main","fonts":[{"family":"Amiri","file":"fonts/none.ttf"}],"symbols":{"Main":{"kind":"clip"}}})",
         "none.ttf"},
        {"fontOutside",
         R"({"format":1,"root":"Main","fonts":[{"family":"Amiri","file":"/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf"}],"symbols":{"Main":{"kind":"clip"}}})",
         "lies outside the bundle"},
        {"hugeNumber",
         R"({"format":1,"root":"Main","symbols":{"Main":{"kind":"clip","frames":9e999}}})",
         "not valid JSON"},
        {"noFramesPerSecond",
         R"({"format":1,"stage":{"fps":0},"root":"Main","symbols":{"Main":{"kind":"clip"}}})",
         "'fps' is 0"},
    };
    // The faults lie at different depths: text that breaks off, symbols that are unknown or of the
    // wrong kind, fonts that are missing or lie elsewhere, and numbers out of range. 9e999 is well
    // formed but above the largest double, about 1.8e308, so the parser refuses it as it refuses
    // broken text.
    for (const auto& k : cases) {
        TempDir bundle, data;
        if (!k.library.empty()) std::ofstream(bundle / "library.json") << k.library;
        auto o = runLectern(
            {"--headless", "--script", "-", "--assets", bundle.str(), "--data-dir", data.str()},
            "wait 10\n");
        EXPECT_NE(o.code, 0) << k.name;
        EXPECT_TRUE(o.lines.empty()) << k.name;
        EXPECT_EQ(std::count(o.errors.begin(), o.errors.end(), '\n'), 1)
            << k.name << ": " << o.errors;
        EXPECT_EQ(o.errors.rfind("lectern: ", 0), 0u) << k.name << ": " << o.errors;
        EXPECT_NE(o.errors.find(k.mustMention), std::string::npos) << k.name << ": " << o.errors;
    }
}

}  // namespace

// Started for a window where there is no display, the program must say so and end rather than
// run on in a window that nobody can see.
TEST(CliWindow, WithoutADisplayItSaysSoAndStops) {
    const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    std::vector<std::pair<std::string, std::string>> saved;
    // The values are copied into strings before anything is altered, because the pointers from
    // getenv may not outlast a change to the environment. A variable that was not set is not
    // saved, and so stays unset afterwards.
    for (const char* n : names)
        if (const char* v = std::getenv(n)) saved.emplace_back(n, v);
    // The program inherits this environment, so the display of the machine running the tests must
    // be hidden from it.
    for (const char* n : names) unsetenv(n);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    TempDir data;
    auto o = runLectern({"--assets", LECTERN_FIXTURE_DIR, "--data-dir", data.str()});
    for (const auto& [n, v] : saved) setenv(n.c_str(), v.c_str(), 1);
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.errors.find("lectern: no display"), std::string::npos) << o.errors;
}

#if LECTERN_WINDOW_MODULE
// The window host is a module of its own, loaded only for a window: the headless program runs
// without it and never loads SDL, and a window without it is one line, not a crash.
TEST(CliWindow, TheHeadlessProgramNeedsNoWindowModuleAndAWindowWithoutItIsOneLine) {
    TempDir dir, data;
    // The copy stands alone in a new folder, so a window module lying next to the built program is
    // not next to this one.
    const std::string lone = (dir / "lectern").string();
    fs::copy_file(LECTERN_EXE, lone);
    fs::permissions(lone, fs::perms::owner_all);

    auto o = runLectern(headless(data), "wait 0\n", lone);
    EXPECT_EQ(o.code, 0) << o.errors;
    ASSERT_EQ(o.lines.size(), 1u) << o.errors;
    EXPECT_NE(o.lines[0].find("\"ok\":true"), std::string::npos) << o.lines[0];

    // What the dynamic loader would load for the program, listed instead of running it.
    setenv("LD_TRACE_LOADED_OBJECTS", "1", 1);
    // With the variable set, the loader prints the libraries and ends without running the program,
    // so no arguments are needed. It must be unset before the next run, which would otherwise
    // print the list too.
    auto loads = runLectern({}, "", lone);
    unsetenv("LD_TRACE_LOADED_OBJECTS");
    std::string listed;
    for (const auto& line : loads.lines) listed += line + "\n";
    // Finding libcairo shows that the list was really printed; otherwise the absence of libSDL2
    // would prove nothing.
    EXPECT_NE(listed.find("libcairo"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("libSDL2"), std::string::npos) << listed;

    auto w = runLectern({"--assets", LECTERN_FIXTURE_DIR, "--data-dir", data.str()}, "", lone);
    EXPECT_EQ(w.code, 1);
    EXPECT_NE(w.errors.find("lectern: the window host cannot be loaded: no lectern-window.so"),
              std::string::npos)
        << w.errors;
    EXPECT_EQ(std::count(w.errors.begin(), w.errors.end(), '\n'), 1) << w.errors;
}
#endif
