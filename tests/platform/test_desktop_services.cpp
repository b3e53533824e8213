/*
 * Checks the desktop mail, sharing and rating services with their surroundings replaced by
 * recorders. Log lines and opened addresses are collected in memory, and a shell script found
 * through PATH stands in for the mail program and writes down its arguments. Rating tests go
 * through RatingRun, which builds a new service for each launch on one state folder, so that
 * folder alone carries the count between launches, while the clock and the prompt's answer are set
 * by the test. Environment changes and folders are undone by scoped objects, so their order of
 * declaration matters.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>

#include "platform/common/RecordingServices.h"
#include "platform/desktop/DesktopMail.h"
#include "platform/desktop/DesktopRating.h"
#include "platform/desktop/DesktopShare.h"
#include "runtime/Clip.h"
#include "runtime/Stage.h"

namespace fs = std::filesystem;
using namespace platform;
using platform::desktop::DesktopMail;
using platform::desktop::DesktopRating;
using platform::desktop::DesktopShare;

namespace {

struct Lines : Log {
    std::vector<std::string> lines;
    void line(const std::string& text) override { lines.push_back(text); }
};

struct Opened : Browser {
    std::vector<std::string> urls;
    void open(const std::string& url, const std::string&) override { urls.push_back(url); }
};

// An environment variable set for one test and put back after it.
struct EnvVar {
    std::string name;
    std::optional<std::string> old;
    // Keeps its own copies of the name and the old value, since setenv may invalidate what getenv
    // returned. An unset variable is remembered as no value and is unset again at the end, not
    // left empty.
    EnvVar(std::string n, const std::string& value) : name(std::move(n)) {
        if (const char* v = std::getenv(name.c_str())) old = v;
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    ~EnvVar() {
        if (old)
            ::setenv(name.c_str(), old->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
};

// An empty folder that lives as long as the object. The path is made of the tag and the process
// id, so two objects alive at once need different tags; otherwise the second would wipe the folder
// of the first.
struct TempDir {
    fs::path path;
    explicit TempDir(const std::string& tag) {
        path =
            fs::temp_directory_path() / ("lectern-sdl-" + tag + "-" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() {
        // The overload with an error code does not throw for file system errors, which would end
        // the program if it escaped a destructor.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// --- mail -------------------------------------------------------------------------------

TEST(DesktopMailAddress, EveryPartIsPercentEncoded) {
    struct Case {
        MailRequest mail;
        const char* url;
    };
    // The "@" stays plain in the main recipient but becomes %40 in cc and bcc, which are query
    // values. A lone newline becomes %0D%0A, and an existing "\r\n" gives the same single pair,
    // not a doubled one. Text beyond ASCII is encoded byte by byte, so the two UTF-8 bytes D8 A7
    // give %D8%A7. Empty parts add no field, and without any field the "?" is left out too.
    const Case cases[] = {
        {{"Hi & bye?", "line 1\nline 2", "a@b.org"},
         "mailto:a@b.org?subject=Hi%20%26%20bye%3F&body=line%201%0D%0Aline%202"},
        {{"", "", "x@y.org", "c@d.org", "e@f.org"}, "mailto:x@y.org?cc=c%40d.org&bcc=e%40f.org"},
        {{"50% #1", "", "we?ird/x@y.org"}, "mailto:we%3Fird%2Fx@y.org?subject=50%25%20%231"},
        {{"", "\xd8\xa7", ""}, "mailto:?body=%D8%A7"},
        {{"", "a\r\nb", "x@y.org"}, "mailto:x@y.org?body=a%0D%0Ab"},
        {{"", "", "first.last~x_y-z@b.org"}, "mailto:first.last~x_y-z@b.org"},  // all unreserved
    };
    for (const Case& c : cases) EXPECT_EQ(DesktopMail::mailtoUrl(c.mail), c.url);
}

// The recipient comes last, after the options. The empty body yields no "--body", and an empty
// request still passes "--utf8".
TEST(DesktopMailProgram, ArgumentsLeaveEmptyPartsOut) {
    MailRequest m{"Subject", "", "a@b.org"};
    m.attachments = {"/tmp/p.png"};
    EXPECT_EQ(DesktopMail::arguments(m),
              (std::vector<std::string>{"--utf8", "--subject", "Subject", "--attach", "/tmp/p.png",
                                        "a@b.org"}));
    MailRequest empty;
    EXPECT_EQ(DesktopMail::arguments(empty), std::vector<std::string>{"--utf8"});
}

// A stand-in mail program that writes each argument it gets, NUL-terminated, to $RECORD.
struct StandInMailProgram {
    // Members are built in this order, and each later one uses dir. They go in reverse, so PATH
    // and RECORD are restored before the folder they point into is deleted.
    TempDir dir{"bin"};
    fs::path record = dir.path / "args";
    // This folder replaces the whole PATH, so a real mail program on the machine cannot be started
    // by name. The script itself still runs, because its interpreter is given by absolute path.
    EnvVar path{"PATH", dir.path.string()};
    EnvVar recordVar{"RECORD", record.string()};
    StandInMailProgram() {
        fs::path script = dir.path / DesktopMail::kProgram;
        std::ofstream(script)
            << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$RECORD\"; done\n";
        // The stream above was a temporary and is closed by now; Linux refuses to execute a file
        // that is still open for writing. A new file has no execute permission, so it is added
        // here.
        fs::permissions(script, fs::perms::owner_all);
    }
    // Splitting at NUL keeps an argument with line breaks in one piece. If the program never ran
    // there is no record, and the list is empty. Call this only after waitForPrograms, since
    // another process writes the record.
    std::vector<std::string> arguments() const {
        std::ifstream in(record, std::ios::binary);
        std::vector<std::string> out;
        std::string a;
        while (std::getline(in, a, '\0')) out.push_back(a);
        return out;
    }
};

TEST(DesktopShareDesktop, WritesThePictureAndStartsTheMailProgramWithIt) {
    StandInMailProgram program;
    TempDir pictures("pictures"), data("data");
    EnvVar picturesVar("XDG_PICTURES_DIR", pictures.path.string());
    Lines log;
    Opened browser;
    Recorder recorder([] { return 0.0; });
    RecordingServices recording(recorder);
    DesktopShare share(log, browser, data.path.string());

    auto image = std::make_shared<Image>();
    image->width = 750;
    image->height = 1334;
    // Four bytes for each pixel, 750 * 1334 * 4 = 4002000 in all; the first factor is a size_t so
    // that the product is computed in that type.
    image->pixels.assign(std::size_t{750} * 1334 * 4, 0xff);
    ShareRequest request;
    // Shell syntax in a message must reach the program as plain text.
    request.message = "Look $(touch " + (data.path / "pwned").string() + ") \"quoted\" `x`";
    request.link = "https://example.org/app?id=1&x=2";
    request.image = image;
    // The request goes through the recording wrapper, so one call must both do the real sharing
    // and leave an event in the recorder, which is checked at the end.
    recording.wrap(share).share(request);
    // The mail program runs as a process of its own; without this wait its record might be read
    // half written or not be there yet.
    share.mail().waitForPrograms();

    std::vector<fs::path> pngs;
    for (auto& e : fs::directory_iterator(pictures.path)) pngs.push_back(e.path());
    ASSERT_EQ(pngs.size(), 1u);
    EXPECT_EQ(pngs[0].extension(), ".png");
    // The PNG header's size fields.
    std::ifstream png(pngs[0], std::ios::binary);
    // A PNG starts with an 8-byte signature whose bytes 1 to 3 spell "PNG". The length and type of
    // the first chunk take the next 8 bytes, so the width is at offset 16 and the height at 20.
    unsigned char head[24] = {};
    png.read(reinterpret_cast<char*>(head), 24);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(head + 1), 3), "PNG");
    // The size fields are big-endian: 750 is stored as 0, 0, 2, 238, and 2 * 256 + 238 = 750.
    EXPECT_EQ((head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19], 750);
    EXPECT_EQ((head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23], 1334);

    // The message and link arrive as one body argument with a blank line between them. No subject
    // or recipient was given, so neither appears.
    EXPECT_EQ(program.arguments(),
              (std::vector<std::string>{"--utf8", "--body", request.message + "\n\n" + request.link,
                                        "--attach", pngs[0].string()}));
    // A shell that expanded the "$(touch ...)" in the message would have created this file.
    EXPECT_FALSE(fs::exists(data.path / "pwned"));
    EXPECT_TRUE(browser.urls.empty());
    auto events = recorder.takeExternal();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, ExternalEvent::Kind::Share);
    EXPECT_EQ(events[0].imageWidth, 750);
}

TEST(DesktopShareDesktop, ComposerStartsTheMailProgramWithRecipientSubjectAndBody) {
    StandInMailProgram program;
    TempDir data("data");
    Lines log;
    Opened browser;
    DesktopShare share(log, browser, data.path.string());
    MailRequest mail{"Tarsilo Arabic-English", "", "feedback@example.org"};
    // The HTML flag must not change the command line: the expected arguments hold no trace of it.
    // The empty body is left out as well.
    mail.html = true;
    share.composeMail(mail);
    share.mail().waitForPrograms();
    EXPECT_EQ(program.arguments(),
              (std::vector<std::string>{"--utf8", "--subject", "Tarsilo Arabic-English",
                                        "feedback@example.org"}));
    EXPECT_TRUE(browser.urls.empty());
}

TEST(DesktopShareDesktop, WithoutTheMailProgramAMailtoAddressIsOpened) {
    TempDir empty("nobin"), data("data");
    // PATH names only an empty folder, so looking up the mail program must fail, even on a machine
    // that has it.
    EnvVar path("PATH", empty.path.string());
    Lines log;
    Opened browser;
    DesktopShare share(log, browser, data.path.string());
    share.composeMail({"Hello there", "", "a@b.org"});
    ASSERT_EQ(browser.urls.size(), 1u);
    EXPECT_EQ(browser.urls[0], "mailto:a@b.org?subject=Hello%20there");
}

TEST(DesktopShareDesktop, PicturesFolderFromUserDirsElseTheDataFolder) {
    TempDir home("home"), data("data");
    // HOME and XDG_CONFIG_HOME both lead into the scratch folder, so the tester's own
    // user-dirs.dirs is not read.
    EnvVar homeVar("HOME", home.path.string());
    EnvVar config("XDG_CONFIG_HOME", (home.path / "cfg").string());
    ::unsetenv("XDG_PICTURES_DIR");
    Lines log;
    Opened browser;
    DesktopShare share(log, browser, data.path.string());
    // The same object is asked three times while the folders change, so the answer must be worked
    // out on each call and not kept from the first.
    EXPECT_EQ(share.picturesFolder(), data.path.string());  // no user-dirs.dirs

    fs::create_directories(home.path / "cfg");
    // The wanted entry stands after a comment and another folder's entry, and its "$HOME" has to
    // be expanded for the last check to hold.
    std::ofstream(home.path / "cfg/user-dirs.dirs")
        << "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    EXPECT_EQ(share.picturesFolder(), data.path.string());  // named, but not there
    fs::create_directories(home.path / "Bilder");
    EXPECT_EQ(share.picturesFolder(), (home.path / "Bilder").string());
}

// --- rating -----------------------------------------------------------------------------

constexpr std::int64_t kDay = std::int64_t{24} * 3600;

// Plays a series of app launches. The services it makes hold callbacks that point back into this
// object, so it must outlive them and stay at one address.
struct RatingRun {
    Lines log;
    Opened browser;
    std::vector<std::function<void()>> posted;
    int prompts = 0;
    // The answer given to each prompt. Tests change it between launches.
    DesktopRating::Choice answer = DesktopRating::Choice::Later;
    // The app's prompt gate: empty for none, else whether the grown-up lets the prompt show.
    std::optional<bool> gatePasses;
    int gated = 0;
    // The time in seconds that the service sees. It moves only when a test adds to it, so reminder
    // dates can be compared exactly.
    std::int64_t clock = 1'000'000;

    // One launch of the app as RateApplication makes it, on the state in `dir`.
    std::unique_ptr<DesktopRating> launch(const fs::path& dir) {
        // The counters run on over all launches, so their values on entry are kept to tell whether
        // this launch raised them.
        const int promptsBefore = prompts, gatedBefore = gated;
        DesktopRating::Options o;
        o.dataDir = dir.string();
        // Counts the prompt and answers it at once, so the choice has taken effect by the time
        // launch returns.
        o.prompt = [this](const std::function<void(DesktopRating::Choice)>& choose) {
            ++prompts;
            choose(answer);
        };
        // Reads the member on each call, so a service already made also sees later changes of the
        // clock.
        o.clock = [this] { return clock; };
        auto r = std::make_unique<DesktopRating>(
            log, [this](std::function<void()> fn) { posted.push_back(std::move(fn)); }, browser, o);
        if (gatePasses)
            r->setPromptGate(
                [this](const std::function<void()>& show, const std::function<void()>& declined) {
                    // Passing the gate shows the prompt inside this call; a refusal reports back
                    // through the other callback.
                    ++gated;
                    *gatePasses ? show() : declined();
                });
        r->setApplicationId("com.example.app", AppIdKind::Android);
        r->setLaunchesUntilPrompt(5);
        r->setDaysUntilReminding(7);
        r->applicationLaunched();
        // Runs the work the service put off. The size is read again on each turn, so work queued
        // by a posted function still runs in this launch.
        for (size_t i = 0; i < posted.size(); ++i) posted[i]();
        posted.clear();
        // Nothing comes up over the start screen by itself.
        if (prompts != promptsBefore || gated != gatedBefore) ++promptedAtStart;
        // Opening the credits comes after the check above, so a prompt shown here does not count
        // as one shown at the start.
        if (creditsOpened) r->grownUpPresent();
        return r;
    }
    // Whether each run opens the credits, where a grown-up is.
    bool creditsOpened = true;
    int promptedAtStart = 0;
};

TEST(DesktopRatingService, PromptsAfterFiveLaunchesRemindsAfterSevenDaysRatesOnce) {
    TempDir dir("rating");
    RatingRun run;
    // Each returned service is dropped at once, so the count has to reach the next launch through
    // the state folder.
    for (int i = 1; i <= 4; ++i) run.launch(dir.path);
    EXPECT_EQ(run.prompts, 0);
    auto fifth = run.launch(dir.path);
    EXPECT_EQ(fifth->launches(), 5);
    EXPECT_EQ(run.prompts, 1);  // answered "later"
    // "Later" sets the reminder seven days on: 1000000 + 604800 = 1604800.
    EXPECT_EQ(fifth->remindAfter(), run.clock + 7 * kDay);

    // Six days on, the clock is at 1518400, still before the reminder at 1604800, so no prompt is
    // due.
    run.clock += 6 * kDay;
    run.launch(dir.path);
    EXPECT_EQ(run.prompts, 1);
    // Two more days bring it to 1691200, past the reminder, and this time the prompt is answered
    // with a rating.
    run.clock += 2 * kDay;
    run.answer = DesktopRating::Choice::Rate;
    auto rated = run.launch(dir.path);
    EXPECT_EQ(run.prompts, 2);
    ASSERT_EQ(run.browser.urls.size(), 1u);
    EXPECT_EQ(run.browser.urls[0], "https://play.google.com/store/apps/details?id=com.example.app");
    EXPECT_TRUE(rated->finished());

    // After a rating the service is finished, so no amount of time brings the prompt back by
    // itself.
    run.clock += 30 * kDay;
    auto later = run.launch(dir.path);
    EXPECT_EQ(run.prompts, 2);
    // On request the prompt always shows.
    later->showRatingDialog();
    EXPECT_EQ(run.prompts, 3);
    EXPECT_EQ(run.promptedAtStart, 0);
}

// A due prompt waits for the credits: a run that never opens them is never prompted, and the
// next one that does is, once however often they are opened.
TEST(DesktopRatingService, ADuePromptWaitsForTheCredits) {
    TempDir dir("rating-credits");
    RatingRun run;
    run.creditsOpened = false;
    // Seven launches pass the threshold of five, yet the prompt stays pending because no run opens
    // the credits.
    for (int i = 1; i <= 7; ++i) run.launch(dir.path);
    EXPECT_EQ(run.prompts, 0);
    run.creditsOpened = true;
    auto r = run.launch(dir.path);
    EXPECT_EQ(run.prompts, 1);
    r->grownUpPresent();
    EXPECT_EQ(run.prompts, 1);
    EXPECT_EQ(run.promptedAtStart, 0);
}

// The prompt the service shows by itself waits behind the app's gate; going back there is
// "later", so the child is not asked again at the next start. Asked for by the app (past its
// own gate), the prompt shows without a second gate.
TEST(DesktopRatingService, ItsOwnPromptWaitsBehindTheGate) {
    TempDir dir("rating-gate");
    RatingRun run;
    // False means a gate is installed and refuses; an empty value would install no gate at all.
    run.gatePasses = false;
    for (int i = 1; i <= 5; ++i) run.launch(dir.path);
    EXPECT_EQ(run.gated, 1);
    EXPECT_EQ(run.prompts, 0);
    // The refusal at the fifth launch already set the reminder, so the sixth does not reach the
    // gate. The clock has not moved, hence the date is still seven days from now.
    auto declined = run.launch(dir.path);
    EXPECT_EQ(run.gated, 1);
    EXPECT_EQ(declined->remindAfter(), run.clock + 7 * kDay);

    // One day past the seven-day reminder, so the gate is tried a second time and now lets the
    // prompt through.
    run.clock += 8 * kDay;
    run.gatePasses = true;
    run.answer = DesktopRating::Choice::Rate;
    auto rated = run.launch(dir.path);
    EXPECT_EQ(run.gated, 2);
    EXPECT_EQ(run.prompts, 1);
    EXPECT_EQ(run.browser.urls.size(), 1u);
    rated->showRatingDialog();
    EXPECT_EQ(run.gated, 2);
    EXPECT_EQ(run.prompts, 2);
    EXPECT_EQ(run.promptedAtStart, 0);
}

TEST(DesktopRatingService, BrokenStateFileStartsTheCountAfresh) {
    TempDir dir("rating-broken");
    // The text is both cut short and of the wrong type, so no count can be taken from it.
    std::ofstream(dir.path / DesktopRating::kStateFile) << "{\"launches\": \"many\"";
    RatingRun run;
    auto r = run.launch(dir.path);
    EXPECT_EQ(r->launches(), 1);
    ASSERT_FALSE(run.log.lines.empty());
    EXPECT_NE(run.log.lines[0].find("counting launches afresh"), std::string::npos);
    // A count of 2 shows that the first launch replaced the broken text with a state that can be
    // read.
    EXPECT_EQ(run.launch(dir.path)->launches(), 2);
}

// Whatever stands at the state file's name is read without blocking and never written through:
// a FIFO, an endless device or a folder costs the count, a link at the temporary name is
// removed, and its target keeps its bytes.
TEST(DesktopRatingService, AStateFileThatIsNoFileIsNeitherWaitedOnNorWrittenThrough) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& dir)> plant;
        // The count after the first launch: 1 where nothing could be read, and 3 + 1 = 4 where a
        // sound state file stands beside the planted link.
        int firstCount;
    };
    const Case cases[] = {
        {"a FIFO",
         [](const fs::path& d) { ::mkfifo((d / DesktopRating::kStateFile).c_str(), 0600); }, 1},
        {"a link to an endless device",
         [](const fs::path& d) { fs::create_symlink("/dev/zero", d / DesktopRating::kStateFile); },
         1},
        {"a link at the temporary name",
         [](const fs::path& d) {
             std::ofstream(d / DesktopRating::kStateFile) << "{\"launches\": 3}";
             fs::create_symlink(d / "victim",
                                d / (std::string(DesktopRating::kStateFile) + ".tmp"));
         },
         4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TempDir dir("rating-planted");
        std::ofstream(dir.path / "victim") << "theirs";
        k.plant(dir.path);
        RatingRun run;
        EXPECT_EQ(run.launch(dir.path)->launches(), k.firstCount);
        // The status of the name itself is taken, without following links, so a link to a regular
        // file would not pass.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path / DesktopRating::kStateFile)));
        // One more than before, so the first launch did save its count in place of what was
        // planted.
        EXPECT_EQ(run.launch(dir.path)->launches(), k.firstCount + 1);
        std::ifstream victim(dir.path / "victim");
        std::string bytes((std::istreambuf_iterator<char>(victim)), {});
        EXPECT_EQ(bytes, "theirs");
    }
}

// Whatever count the file holds, the count read is one from 0 to the cap, and a launch adds one
// below the cap only.
TEST(DesktopRatingService, LaunchesReadFromTheFileAreClamped) {
    const int cap = DesktopRating::kMaxLaunches;
    // A stored 41 becomes 42, and -5 is raised to 0 before the launch adds one.
    // 18446744073709551615 is past the signed 64-bit range and must end at the cap, not wrap round
    // to a negative number.
    const struct {
        const char* stored;
        int afterLaunch;
    } rows[] = {
        {"41", 42},
        {"-5", 1},
        {"2147483647", cap},
        {"-9223372036854775808", 1},
        {"9223372036854775807", cap},
        {"18446744073709551615", cap},
        {"1000000", cap},
        {"999999", cap},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stored);
        TempDir dir("rating-clamp");
        std::ofstream(dir.path / DesktopRating::kStateFile)
            << "{\"launches\": " << row.stored << "}";
        RatingRun run;
        EXPECT_EQ(run.launch(dir.path)->launches(), row.afterLaunch);
    }
}

// The prompt drawn in the window: it keeps the pointer from what lies beneath, and its
// "Rate now" opens the store page and takes the prompt away.
TEST(DesktopRatingService, PromptInTheWindowAnswersWithItsChoice) {
    rt::Stage stage(750, 1334);
    stage.setRoot(std::make_shared<rt::Clip>());
    int beneath = 0;
    // The listener sits on the root, so it counts each press that the prompt lets through.
    stage.addEventListener(
        rt::EventType::PointerDown, "test", [&](rt::Event&) { ++beneath; }, stage.rootPtr());
    Lines log;
    Opened browser;
    TempDir dir("rating-prompt");
    DesktopRating::Options o;
    o.dataDir = dir.path.string();
    // Posted work runs at once here, so no queue has to be emptied between the steps.
    DesktopRating r(
        log, [](const std::function<void()>& fn) { fn(); }, browser, o);
    // The stage is attached before the dialog is asked for, since no prompt callback is set and
    // the prompt has to be drawn there.
    r.attach(&stage);
    r.setApplicationId("1234567890", AppIdKind::IOS);
    r.showRatingDialog();
    r.showRatingDialog();  // the one standing prompt serves both requests
    rt::Node* prompt = stage.root()->childByName(platform::desktop::DesktopRatingPrompt::kName);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(stage.root()->numChildren(), 1);
    EXPECT_TRUE(r.prompting());

    // A press away from the buttons must neither reach the root nor close the prompt.
    stage.pointerDown(10, 10);
    stage.pointerUp(10, 10);
    EXPECT_EQ(beneath, 0);
    EXPECT_NE(stage.root()->childByName(platform::desktop::DesktopRatingPrompt::kName), nullptr);

    // The bounds are copied before the press, because the press removes the prompt and its pointer
    // must not be used afterwards.
    rt::Rect b = prompt->childByName("rateNow")->stageBounds();
    stage.pointerDown(b.x + b.w / 2, b.y + b.h / 2);
    stage.pointerUp(b.x + b.w / 2, b.y + b.h / 2);
    EXPECT_EQ(stage.root()->childByName(platform::desktop::DesktopRatingPrompt::kName), nullptr);
    EXPECT_EQ(browser.urls, std::vector<std::string>{"https://apps.apple.com/app/id1234567890"});
    EXPECT_TRUE(r.finished());
    EXPECT_FALSE(r.prompting());
    // The same spot as before now reaches the root. The count of exactly 1 also shows that the
    // press on the button did not get through.
    stage.pointerDown(10, 10);
    EXPECT_EQ(beneath, 1);
}

TEST(DesktopRatingService, StorePagesAndRetrieval) {
    // An id without a known kind leads to the Google Play page, and an empty id gives no address
    // at all.
    EXPECT_EQ(DesktopRating::storePage("123", AppIdKind::IOS), "https://apps.apple.com/app/id123");
    EXPECT_EQ(DesktopRating::storePage("a.b", AppIdKind::None),
              "https://play.google.com/store/apps/details?id=a.b");
    EXPECT_EQ(DesktopRating::storePage("", AppIdKind::Android), "");

    Lines log;
    Opened browser;
    std::vector<std::function<void()>> posted;
    // Only queues the work, so the test can look at the state between the call and the delivery of
    // its result.
    auto post = [&](std::function<void()> fn) { posted.push_back(std::move(fn)); };
    for (std::string configured : {"com.example.app", ""}) {
        DesktopRating::Options o;
        o.applicationId = configured;
        DesktopRating r(log, post, browser, o);
        std::string got, error;
        // Both callbacks are set before the request and write to locals of this turn, so the queue
        // is run and cleared before the turn ends.
        r.onIdRetrieved([&](const std::string& id) { got = id; });
        r.onIdError([&](const std::string& code, const std::string&) { error = code; });
        r.retrieveApplicationId();
        EXPECT_TRUE(got.empty() && error.empty());  // never inside the call
        for (auto& fn : posted) fn();
        posted.clear();
        EXPECT_EQ(got, configured);
        // Exactly one outcome is reported: the configured id, or an error code when the id is
        // empty.
        EXPECT_EQ(error.empty(), !configured.empty());
    }
}

}  // namespace
