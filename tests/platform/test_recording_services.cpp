/*
 * These tests check that the recording wrappers note each action with its time and still pass the
 * call on to the real service. One fake implements all the services and lists the calls that reach
 * it, while a recorder keeps what the wrappers noted, so each case compares two lists. Calls go in
 * through the wrapped references, except the rating service's own prompt, which starts inside the
 * fake and reaches the recorder through its gate.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/common/RecordingServices.h"

using namespace platform;

namespace {

// Every service at once, noting each call that reaches it.
struct Inner : Log, Audio, Browser, Share, Rating {
    std::vector<std::string> calls;
    int nextChannel = 0;
    PromptGate gate;

    void line(const std::string& text) override { calls.push_back("line " + text); }
    int play(const std::string& id) override {
        calls.push_back("play " + id);
        // A failed play returns -1 and uses up no channel, so the numbers given out run 0, 1, 2
        // without gaps.
        return id == "missing" ? -1 : nextChannel++;
    }
    void stop(int channel) override { calls.push_back("stop " + std::to_string(channel)); }
    void stopAll() override { calls.push_back("stopAll"); }
    bool isPlaying(int) const override { return false; }
    void prepare(const std::vector<std::string>&) override {}
    void releaseMemory() override { calls.push_back("release"); }
    // This and the count below return different fixed values, so a wrapper that mixed the two up
    // would be noticed.
    uint64_t decodedBytes() const override { return 7; }
    uint64_t decodes() const override { return 3; }
    void open(const std::string& url, const std::string& window) override {
        calls.push_back("open " + url + " " + window);
    }
    bool isSupported() override { return true; }
    void share(const ShareRequest& r) override { calls.push_back("share " + r.message); }
    void composeMail(const MailRequest& r) override { calls.push_back("mail " + r.to); }
    InstallerStore installerStore() override { return InstallerStore::Other; }
    void setApplicationId(const std::string&, AppIdKind) override {}
    void retrieveApplicationId() override {}
    void onIdRetrieved(std::function<void(const std::string&)>) override {}
    void onIdError(std::function<void(const std::string&, const std::string&)>) override {}
    void setLaunchesUntilPrompt(int) override {}
    void setDaysUntilReminding(int) override {}
    void applicationLaunched() override {}
    void showRatingDialog() override { calls.push_back("dialog"); }
    void setPromptGate(const PromptGate& g) override { gate = g; }
    // The service's own prompt, due after its launches: it asks its gate.
    void promptOnItsOwn() {
        // Calling an empty std::function throws, so a gate must have been set by now even when the
        // app sets none. In that case it is the wrapper that sets it.
        gate([this] { showRatingDialog(); }, [this] { calls.push_back("later"); });
    }
};

struct Recording {
    double clock = 0;
    // The lambda holds a pointer to this object, so a Recording must stay where it was built. The
    // time is read from clock when asked for, and a test can change it between calls.
    Recorder recorder{[this] { return clock; }};
    RecordingServices services{recorder};
    Inner inner;
    // The fake is every service at once, so the cast is needed to choose which overload of wrap is
    // meant.
    Log& log = services.wrap(static_cast<Log&>(inner));
    Audio& audio = services.wrap(static_cast<Audio&>(inner));
    Browser& browser = services.wrap(static_cast<Browser&>(inner));
    Share& share = services.wrap(static_cast<Share&>(inner));
    Rating& rating = services.wrap(static_cast<Rating&>(inner));

    // What the recorder kept, one line an action, stamped.
    std::vector<std::string> kept() {
        // Taking empties the recorder, so a second call returns only what came later. The lines
        // are grouped as sounds, then external actions, then log lines, so the result does not
        // show the order between these groups.
        std::vector<std::string> out;
        for (const auto& s : recorder.takeSounds()) {
            const char* kind = s.kind == SoundEvent::Kind::Play   ? "play"
                               : s.kind == SoundEvent::Kind::Stop ? "stop"
                                                                  : "stopAll";
            // The stamp is cut to whole units. A stopAll has no id, which leaves two spaces before
            // its stamp in the expected text.
            out.push_back(std::string(kind) + " " + s.id + " @" + std::to_string(int(s.t)));
        }
        for (const auto& e : recorder.takeExternal()) {
            std::string what = e.kind == ExternalEvent::Kind::Url ? "url " + e.url + " " + e.window
                               : e.kind == ExternalEvent::Kind::Share ? "share " + e.message
                               : e.kind == ExternalEvent::Kind::Mail  ? "mail " + e.to
                                                                      : std::string("rate");
            out.push_back(what + " @" + std::to_string(int(e.t)));
        }
        // Log lines are kept without a time, so they get no stamp.
        for (const auto& l : recorder.takeLog()) out.push_back("log " + l);
        return out;
    }
};

TEST(RecordingServices, EachCallIsKeptWithItsTimeAndReachesTheServiceUnchanged) {
    struct Case {
        const char* what;
        std::function<void(Recording&)> call;
        std::vector<std::string> reached, kept;
    };
    const std::vector<Case> cases = {
        {"log", [](Recording& r) { r.log.line("hello"); }, {"line hello"}, {"log hello"}},
        {"play", [](Recording& r) { EXPECT_EQ(r.audio.play("a"), 0); }, {"play a"}, {"play a @5"}},
        {"play that cannot start",
         [](Recording& r) { EXPECT_EQ(r.audio.play("missing"), -1); },
         {"play missing"},
         {"play missing @5"}},
        {"stop all", [](Recording& r) { r.audio.stopAll(); }, {"stopAll"}, {"stopAll  @5"}},
        {"address",
         [](Recording& r) { r.browser.open("https://example.org", "_top"); },
         {"open https://example.org _top"},
         {"url https://example.org _top @5"}},
        {"share",
         [](Recording& r) {
             r.share.share({"look", "", nullptr});
         },
         {"share look"},
         {"share look @5"}},
        {"mail",
         [](Recording& r) {
             r.share.composeMail({"", "", "a@b.org", "", "", {}, false});
         },
         {"mail a@b.org"},
         {"mail a@b.org @5"}},
        {"rating dialog",
         [](Recording& r) { r.rating.showRatingDialog(); },
         {"dialog"},
         {"rate @5"}},
        {"what only asks",
         [](Recording& r) {
             // Freeing memory reaches the service but is not an action worth keeping, and the
             // questions below leave no trace in either list. Their answers must still be the
             // service's own.
             r.audio.releaseMemory();
             EXPECT_EQ(r.audio.decodedBytes(), 7u);
             EXPECT_EQ(r.audio.decodes(), 3u);
             EXPECT_TRUE(r.share.isSupported());
         },
         {"release"},
         {}},
    };
    for (const Case& c : cases) {
        Recording r;
        // Set after the wrappers exist and before the call, so a stamp of 5 shows that the time is
        // read at the call itself.
        r.clock = 5;
        c.call(r);
        EXPECT_EQ(r.inner.calls, c.reached) << c.what;
        EXPECT_EQ(r.kept(), c.kept) << c.what;
    }
}

TEST(RecordingServices, AStopNamesWhatItsChannelLastPlayed) {
    Recording r;
    int a = r.audio.play("a");
    int b = r.audio.play("b");
    // Empties the recorder of the two plays, so that only the stops are compared below.
    r.kept();
    // The later channel is stopped first. A wrapper that remembered only the last sound played
    // would give the wrong name for one of the two.
    r.audio.stop(b);
    r.audio.stop(a);
    r.audio.stop(-1);  // a play that never started: nothing to stop
    EXPECT_EQ(r.kept(), (std::vector<std::string>{"stop b @0", "stop a @0"}));
    EXPECT_EQ(r.inner.calls.back(), "stop -1");  // handed on all the same
}

// The service's own prompt is kept only once the app's gate lets it show; without a gate of the
// app's it shows at once, and is kept.
TEST(RecordingServices, TheServicesOwnPromptIsKeptWhenItShows) {
    struct Case {
        const char* what;
        bool appGate, passes;
        std::vector<std::string> reached, kept;
    };
    const std::vector<Case> cases = {
        {"no gate of the app's", false, false, {"dialog"}, {"rate @0"}},
        {"a gate that lets it", true, true, {"dialog"}, {"rate @0"}},
        {"a gate gone back from", true, false, {"later"}, {}},
    };
    for (const Case& c : cases) {
        Recording r;
        // The app's gate is set through the wrapper and not on the fake, which lets the wrapper
        // note the prompt when the gate calls show.
        if (c.appGate)
            r.rating.setPromptGate(
                [&c](const std::function<void()>& show, const std::function<void()>& declined) {
                    // Exactly one of the two is called: show leads to the dialog, declined to the
                    // service's "later" step, which is not kept.
                    c.passes ? show() : declined();
                });
        // Called on the fake itself, past the wrapper, as a prompt the service starts unasked. It
        // must be kept exactly once, with or without the app's gate.
        r.inner.promptOnItsOwn();
        EXPECT_EQ(r.inner.calls, c.reached) << c.what;
        EXPECT_EQ(r.kept(), c.kept) << c.what;
    }
}

}  // namespace
