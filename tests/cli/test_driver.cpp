/*
 * Tests the script commands inside the test program itself, with FakeHost in place of a real host.
 * A test fills the host's public records, passes one line through run or a whole script through
 * lectern::runScript, and compares the answers as exact text or as parsed JSON. The last test
 * needs no host: it holds the README against lectern::commandUsages().
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "main/Driver.h"
#include "platform/NamedKey.h"
#include "runtime/Clip.h"
#include "runtime/Stage.h"

namespace {

using Json = nlohmann::ordered_json;

// A host whose recordings are set by the test: the answers' JSON forms are checked for every
// kind of event, including those the fixture bundle has no behaviour to cause.
class FakeHost : public lectern::ScriptHost {
  public:
    FakeHost() { _stage.setRoot(std::make_shared<rt::Clip>()); }

    rt::Stage& stage() override { return _stage; }
    double now() const override { return _stage.now(); }
    // Time moves through the stage, so timers set on it fire during a `wait`. advanceTime takes
    // the time to reach and not the step: at 10, a wait of 10 passes 20.
    void advance(double ms) override { _stage.advanceTime(_stage.now() + ms); }
    void frames(int n) override { advance(n * _stage.frameMs()); }
    void pointerDown(double, double) override {}
    void pointerMove(double, double) override {}
    void pointerUp(double, double) override {}
    void key(int) override {}
    void type(const std::string&) override {}
    void namedKey(const std::string& name) override { keys.push_back(name); }
    void background() override { events.push_back("background"); }
    void foreground() override { events.push_back("foreground"); }
    void lowMemory() override { events.push_back("lowmemory"); }
    // No flag is kept. The last recorded event decides, so a foreground after a background gives
    // false, and so does an empty record.
    bool inBackground() override { return !events.empty() && events.back() == "background"; }
    bool textInput() override { return false; }
    // exchange hands out the record and leaves an empty one, so no event is reported twice.
    // takeOpened and takeLog work the same way.
    lectern::SoundReport takeSounds() override { return std::exchange(sounds, {}); }
    std::vector<lectern::ExternalEvent> takeOpened() override { return std::exchange(opened, {}); }
    std::vector<std::string> takeLog() override { return std::exchange(log, {}); }
    std::optional<std::string> storeFile() override { return std::nullopt; }
    bool shot(const std::string&, std::string& error) override {
        error = "disk full";
        return false;
    }
    lectern::RunStats stats() override { return counts; }
    // Either side can ask for the end: `quit` through quit(), the app through appExit, which a
    // test sets itself.
    bool exitRequested() const override { return appExit || _quit; }
    void quit() override { _quit = true; }

    lectern::RunStats counts;
    lectern::SoundReport sounds;
    std::vector<lectern::ExternalEvent> opened;
    std::vector<std::string> log;
    bool appExit = false;
    std::vector<std::string> keys, events;

  private:
    rt::Stage _stage{750, 1334, 60};
    bool _quit = false;
};

// Runs a single command and drops the quit flag, as there is no further line to stop.
std::string run(FakeHost& host, const std::string& command) {
    bool quit = false;
    return lectern::runCommand(host, command, quit);
}

TEST(Driver, StatsAnswerTheHostsCountsAndTheResidentMemory) {
    FakeHost host;
    // The values are, in order, frames, draws, audio bytes, decodes, pixels rasterised and pixels
    // copied. They all differ, so two swapped fields would be noticed.
    host.counts = {120, 7, 96000, 3, 4'000'000, 250'000};
    Json j = Json::parse(run(host, "stats"));
    std::vector<std::string> keys;
    for (auto& [k, v] : j.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"ok", "frames", "draws", "audioBytes", "decodes",
                                              "rss", "pixels"}));
    EXPECT_EQ(j["frames"], 120);
    EXPECT_EQ(j["draws"], 7);
    EXPECT_EQ(j["audioBytes"], 96000);
    EXPECT_EQ(j["decodes"], 3);
    // The resident memory is not set by the test and cannot be known beforehand, so it is only
    // checked to be above 1 MiB, 1048576 bytes.
    EXPECT_GT(j["rss"].get<uint64_t>(), 1u << 20);
    EXPECT_EQ(j["pixels"], Json::parse(R"({"rasterised":4000000,"copied":250000})"));
    EXPECT_EQ(Json::parse(run(host, "stats now"))["ok"], false);
}

TEST(Driver, SoundEventsOfEveryKind) {
    using K = platform::SoundEvent::Kind;
    FakeHost host;
    host.sounds.playing = {"mcAlifSnd:_7"};
    host.sounds.events = {
        {16.6666, K::Play, "mcAlifSnd:_7"}, {20, K::Stop, "Excercise"}, {25.5, K::StopAll, ""}};
    // Compared as text, so the form of the numbers counts too: 16.6666 is rounded to 16.667, and
    // 20 is written without decimals.
    EXPECT_EQ(
        run(host, "sounds"),
        R"({"ok":true,"playing":["mcAlifSnd:_7"],"events":[{"t":16.667,"play":"mcAlifSnd:_7"},)"
        R"({"t":20,"stop":"Excercise"},{"t":25.5,"stopAll":true}]})");
}

TEST(Driver, ExternalEventsOfEveryKind) {
    using K = platform::ExternalEvent::Kind;
    FakeHost host;
    platform::ExternalEvent url, share, bare, mail, rate;
    url.kind = K::Url;
    url.t = 1;
    url.url = "https://example.org/?a=1&b=\"2\"";
    url.window = "_blank";
    share.kind = K::Share;
    share.t = 2;
    share.message = "Read with me";
    share.link = "https://example.org/app";
    share.hasImage = true;
    share.imageWidth = 300;
    share.imageHeight = 200;
    // The copy keeps the size of 300 by 200 and clears only hasImage. Its answer has null for the
    // image, so the flag decides and not the size.
    bare = share;
    bare.hasImage = false;
    mail.kind = K::Mail;
    mail.t = 3;
    mail.to = "help@example.org";
    mail.subject = "Feedback";
    mail.body = "line 1\nline 2";
    mail.cc = "c@example.org";
    mail.bcc = "d@example.org";
    mail.html = true;
    rate.kind = K::Rate;
    rate.t = 4;
    host.opened = {url, share, bare, mail, rate};
    EXPECT_EQ(
        run(host, "opened"),
        R"({"ok":true,"events":[)"
        R"({"t":1,"kind":"url","url":"https://example.org/?a=1&b=\"2\"","window":"_blank"},)"
        R"({"t":2,"kind":"share","message":"Read with me","link":"https://example.org/app","image":[300,200]},)"
        R"({"t":2,"kind":"share","message":"Read with me","link":"https://example.org/app","image":null},)"
        R"({"t":3,"kind":"mail","to":"help@example.org","subject":"Feedback","body":"line 1\nline 2",)"
        R"("cc":"c@example.org","bcc":"d@example.org","html":true},)"
        R"({"t":4,"kind":"rate"}]})");
    EXPECT_EQ(run(host, "opened"), R"({"ok":true,"events":[]})");
}

TEST(Driver, LogLinesAndAFailingShot) {
    FakeHost host;
    host.log = {"first", "quote \" and tab \t"};
    EXPECT_EQ(run(host, "log"), R"({"ok":true,"lines":["first","quote \" and tab \t"]})");
    EXPECT_EQ(run(host, "shot /x.png"), R"({"ok":false,"error":"shot: disk full"})");
}

// The exit control of the app ends the run after the command that pressed it.
TEST(Driver, TheAppAskingToExitEndsTheScript) {
    FakeHost host;
    std::istringstream in("wait 10\nwait 10\n# a comment\n\nwait 10\n");
    std::ostringstream out;
    // The timer is due at 15 ms, within the second wait. That command still runs on to 20 and
    // gives its answer before the script ends; the third `wait` gets none.
    host.stage().setTimeout(15, {}, [&] { host.appExit = true; });
    EXPECT_EQ(lectern::runScript(host, in, out), 0);
    EXPECT_EQ(out.str(), "{\"ok\":true,\"t\":10}\n{\"ok\":true,\"t\":20}\n");
}

TEST(Driver, CommentsAndBlankLinesGetNoAnswer) {
    FakeHost host;
    // Two of these seven lines are answered. The carriage return of a Windows line end does not
    // spoil the number before it, and the `wait 5` after `quit` is not run.
    std::istringstream in("# setup\n\n   \nwait 5\r\n  # indented comment\nquit\nwait 5\n");
    std::ostringstream out;
    lectern::runScript(host, in, out);
    EXPECT_EQ(out.str(), "{\"ok\":true,\"t\":5}\n{\"ok\":true}\n");
}

// A fault the app throws inside a command (here a timer of its own that fires during `wait`) is
// said once in the log, as one line; the command answers that it failed and the script goes on.
TEST(Driver, AFaultInTheAppIsOneLineInTheLogAndTheRunGoesOn) {
    FakeHost host;
    host.stage().setTimeout(5, {}, [] { throw std::runtime_error("the clip\nhas gone"); });
    std::istringstream in("wait 10\nwait 10\n");
    std::ostringstream out, err;
    // Standard error is led into a string for the run. The old buffer has to be put back before a
    // check that can return early and before `err` goes away, or cerr would be left with a
    // destroyed buffer.
    std::streambuf* cerr = std::cerr.rdbuf(err.rdbuf());
    int code = lectern::runScript(host, in, out);
    std::cerr.rdbuf(cerr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(err.str(), "lectern: the app failed in 'wait 10': the clip has gone\n");
    std::istringstream answers(out.str());
    std::string first, second, rest;
    // The newline inside the error text is escaped in the JSON, so it does not split the answer;
    // the log has a space in its place.
    ASSERT_TRUE(std::getline(answers, first));
    ASSERT_TRUE(std::getline(answers, second));
    EXPECT_FALSE(std::getline(answers, rest));
    Json failed = Json::parse(first);
    EXPECT_EQ(failed["ok"], false);
    EXPECT_EQ(failed["error"], "failed: the clip\nhas gone");
    EXPECT_EQ(Json::parse(second)["ok"], true);
}

// A command with the wrong number of words, or none of the text it needs, answers with its usage;
// a word that is no command is named.
TEST(Driver, EachCommandAnswersItsUsage) {
    const std::pair<const char*, const char*> cases[] = {
        {"wait", "wait: usage: wait MS"},
        {"frames 1 2", "frames: usage: frames N"},
        {"down 1", "down: usage: down X Y"},
        {"move", "move: usage: move X Y"},
        {"up 1 2 3", "up: usage: up X Y"},
        {"tap 1", "tap: usage: tap X Y"},
        {"swipe 1 2 3", "swipe: usage: swipe X1 Y1 X2 Y2 [N]"},
        {"swipe 1 2 3 4 5 6", "swipe: usage: swipe X1 Y1 X2 Y2 [N]"},
        {"click", "click: usage: click PATH"},
        {"key", "key: usage: key CODE|NAME"},
        {"type", "type: usage: type TEXT"},
        {"app", "app: usage: app background|foreground|lowmemory"},
        {"get a b", "get: usage: get [PATH]"},
        {"dump a b", "dump: usage: dump [PATH]"},
        {"state now", "state: usage: state"},
        {"sounds 1", "sounds: usage: sounds"},
        {"opened 1", "opened: usage: opened"},
        {"log 1", "log: usage: log"},
        {"store 1", "store: usage: store"},
        {"stats 1", "stats: usage: stats"},
        {"shot", "shot: usage: shot FILE"},
        {"quit now", "quit: usage: quit"},
        {"Wait 5", "unknown command 'Wait'"},
    };
    for (const auto& [line, error] : cases) {
        // A new host for each line keeps the cases apart.
        FakeHost host;
        EXPECT_EQ(Json::parse(run(host, line)), (Json{{"ok", false}, {"error", error}})) << line;
    }
}

TEST(Driver, EveryNamedKeyReachesTheHostByItsName) {
    FakeHost host;
    std::vector<std::string> names;
    for (const auto& entry : platform::kNamedKeys) {
        names.emplace_back(entry.name);
        EXPECT_EQ(run(host, "key " + names.back()), R"({"ok":true})");
        EXPECT_EQ(platform::namedKeyFrom(entry.name), entry.key);
    }
    EXPECT_EQ(host.keys, names);
    EXPECT_EQ(names.size(), 14u);
    // Names outside the table are read as numbers and refused. The count after the loop shows that
    // none of them reached the host.
    for (const char* other : {"Tab", "f12", "esc"}) {
        EXPECT_EQ(Json::parse(run(host, std::string("key ") + other))["error"],
                  std::string("key: not a whole number '") + other + "'");
        EXPECT_FALSE(platform::namedKeyFrom(other));
    }
    EXPECT_EQ(host.keys.size(), 14u);
}

// The README's sentence on the script lists every command with its usage, as the driver
// takes them, and no other.
TEST(Driver, TheReadmeListsTheCommandsTheDriverTakes) {
    std::ifstream file(LECTERN_README);
    ASSERT_TRUE(file.is_open()) << LECTERN_README;
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string opening = "\n`lectern --headless --script -` reads commands (";
    size_t from = text.find(opening);
    ASSERT_NE(from, std::string::npos);
    from += opening.size();
    // The list ends at the first closing bracket, so no usage in it may contain one.
    size_t to = text.find(')', from);
    ASSERT_NE(to, std::string::npos);
    std::vector<std::string> listed;
    // Takes the text between two backticks, such as wait MS, and goes on behind the second. When
    // none is left, find gives npos, the largest size_t, which is not below `to` and ends the
    // loop.
    for (size_t open = text.find('`', from); open < to; open = text.find('`', open)) {
        size_t close = text.find('`', open + 1);
        ASSERT_LT(close, to);
        listed.push_back(text.substr(open + 1, close - open - 1));
        open = close + 1;
    }
    // The order counts as well: the README has to follow that of commandUsages().
    EXPECT_EQ(listed, lectern::commandUsages());
}

}  // namespace
