/*
 * Calls the command driver directly, with no child process, and compares its answers as exact text
 * or parsed JSON. Single commands go through `run`, while whole scripts are read from a string
 * stream and answered into another. The host behind both is a fake: its clock and timers are those
 * of a real stage, its input calls do nothing, and its recordings are fields that a test fills
 * beforehand. Taking a recording empties the field, so a second request finds nothing.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "main/Driver.h"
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
    // The stage takes an absolute time, so the step is added to the present one: `wait 10` at 10
    // moves it to 20. Timers that fall due run inside this call, and whatever they throw leaves
    // through it.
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
    // Only the latest event counts. The test for empty comes first because back() must not be
    // called on an empty vector.
    bool inBackground() override { return !events.empty() && events.back() == "background"; }
    bool textInput() override { return false; }
    // Hands over the recording and leaves an empty one, as the driver expects of a host: each
    // event is reported once.
    lectern::SoundReport takeSounds() override { return std::exchange(sounds, {}); }
    std::vector<lectern::ExternalEvent> takeOpened() override { return std::exchange(opened, {}); }
    std::vector<std::string> takeLog() override { return std::exchange(log, {}); }
    std::optional<std::string> storeFile() override { return std::nullopt; }
    // Every shot fails with this text, which lets a test see how the driver words a host's error.
    bool shot(const std::string&, std::string& error) override {
        error = "disk full";
        return false;
    }
    lectern::RunStats stats() override { return counts; }
    // True for either way of ending: the flag a test sets in the app's place, or a call of quit().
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

// The driver reports through `quit` whether the script should end; a single command has no script,
// so the flag is dropped. The answer comes back without a line break, which runScript adds.
std::string run(FakeHost& host, const std::string& command) {
    bool quit = false;
    return lectern::runCommand(host, command, quit);
}

TEST(Driver, StatsAnswerTheHostsCountsAndTheResidentMemory) {
    FakeHost host;
    // Filled by position: 120 frames, 7 draws, 96000 audio bytes, 3 decodes. The four different
    // numbers make a mix-up between fields visible.
    host.counts = {120, 7, 96000, 3};
    Json j = Json::parse(run(host, "stats"));
    std::vector<std::string> keys;
    for (auto& [k, v] : j.items()) keys.push_back(k);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"ok", "frames", "draws", "audioBytes", "decodes", "rss"}));
    EXPECT_EQ(j["frames"], 120);
    EXPECT_EQ(j["draws"], 7);
    EXPECT_EQ(j["audioBytes"], 96000);
    EXPECT_EQ(j["decodes"], 3);
    // This number comes from the running test program and varies, so it can only be held against a
    // lower bound, 1 << 20 or 1048576.
    EXPECT_GT(j["rss"].get<uint64_t>(), 1u << 20);
    EXPECT_EQ(Json::parse(run(host, "stats now"))["ok"], false);
}

TEST(Driver, SoundEventsOfEveryKind) {
    using K = platform::SoundEvent::Kind;
    FakeHost host;
    host.sounds.playing = {"mcAlifSnd:_7"};
    // Covers both forms of the time, 16.6666 rounded to 16.667 and 20 printed without decimals.
    // StopAll concerns no single sound, so its value is true instead of a name.
    host.sounds.events = {
        {16.6666, K::Play, "mcAlifSnd:_7"}, {20, K::Stop, "Excercise"}, {25.5, K::StopAll, ""}};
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
    // Copied after `share` is complete, so the two differ in hasImage alone. The copy keeps the
    // size 300 by 200 and must still answer null: the flag decides, not the numbers.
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
    // The first request emptied the host's list, so the same events are not told twice.
    EXPECT_EQ(run(host, "opened"), R"({"ok":true,"events":[]})");
}

TEST(Driver, LogLinesAndAFailingShot) {
    FakeHost host;
    host.log = {"first", "quote \" and tab \t"};
    EXPECT_EQ(run(host, "log"), R"({"ok":true,"lines":["first","quote \" and tab \t"]})");
    // The host supplies only the reason; the driver puts the command's name in front.
    EXPECT_EQ(run(host, "shot /x.png"), R"({"ok":false,"error":"shot: disk full"})");
}

// The exit control of the app ends the run after the command that pressed it.
TEST(Driver, TheAppAskingToExitEndsTheScript) {
    FakeHost host;
    std::istringstream in("wait 10\nwait 10\n# a comment\n\nwait 10\n");
    std::ostringstream out;
    // Due at 15, so it fires during the second wait, between 10 and 20. That command still runs to
    // its end and answers 20; the third wait is never carried out, which leaves two answers.
    host.stage().setTimeout(15, {}, [&] { host.appExit = true; });
    EXPECT_EQ(lectern::runScript(host, in, out), 0);
    EXPECT_EQ(out.str(), "{\"ok\":true,\"t\":10}\n{\"ok\":true,\"t\":20}\n");
}

TEST(Driver, CommentsAndBlankLinesGetNoAnswer) {
    FakeHost host;
    // Also covers a line of spaces only, a carriage return before the line break, and a comment
    // after leading spaces. The wait after `quit` must not be answered.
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
    // The old buffer is put back right after the script and before the first ASSERT. An early
    // return would otherwise leave std::cerr writing to `err` after its destruction.
    std::streambuf* cerr = std::cerr.rdbuf(err.rdbuf());
    int code = lectern::runScript(host, in, out);
    std::cerr.rdbuf(cerr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(err.str(), "lectern: the app failed in 'wait 10': the clip has gone\n");
    std::istringstream answers(out.str());
    std::string first, second, rest;
    ASSERT_TRUE(std::getline(answers, first));
    ASSERT_TRUE(std::getline(answers, second));
    EXPECT_FALSE(std::getline(answers, rest));
    Json failed = Json::parse(first);
    EXPECT_EQ(failed["ok"], false);
    // The answer keeps the line break of the message, since JSON escapes it; only the log line
    // replaces it with a space.
    EXPECT_EQ(failed["error"], "failed: the clip\nhas gone");
    // The timer fired once, in the first wait, so the second runs normally.
    EXPECT_EQ(Json::parse(second)["ok"], true);
}

}  // namespace
