/*
 * Checks the soak run's rule checker and its event picker against observations built by hand as
 * JSON, with no app running. A helper makes an observation and a step that break no rule. The rule
 * tests bend a copy of one or both and look at the failure lines that come back. The checker
 * remembers things from one check to the next, so the table of cases takes a new checker for each
 * entry, while the pause and restart tests keep one and depend on the order of their calls. The
 * picker tests cover the gate's sums, which nodes may be clicked, and repeatability by seed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "tests/soak/EventPicker.h"
#include "tests/soak/Invariants.h"
#include "tests/soak/SoakRun.h"

namespace {

using soak::Json;
using soak::Observation;
using soak::Step;

// The symbol starts out equal to the name, so a case that needs a different symbol overwrites it
// afterwards. The bounds have an area, which lets a visible clip count as a click target.
Json clip(const std::string& name, Json children = Json::array()) {
    return Json{{"kind", "clip"},
                {"name", name},
                {"symbol", name},
                {"visible", true},
                {"bounds", {0, 0, 10, 10}},
                {"frame", 1},
                {"totalFrames", 1},
                {"label", nullptr},
                {"playing", false},
                {"text", nullptr},
                {"children", std::move(children)}};
}

// Makes a leaf that is not a clip: symbol, frame and playing are null, and there is no totalFrames
// key at all.
Json node(const std::string& kind, const std::string& name, Json bounds = {10, 10, 20, 20}) {
    return Json{{"kind", kind},      {"name", name},
                {"symbol", nullptr}, {"visible", true},
                {"bounds", bounds},  {"frame", nullptr},
                {"label", nullptr},  {"playing", nullptr},
                {"text", nullptr},   {"children", Json::array()}};
}

// One entry more than there are pages, so that a page number is its own index: flags(75) has
// entries 0 to 75. Entry 0 belongs to no page and has to stay false.
Json flags(int pages) { return Json(std::vector<bool>(pages + 1, false)); }

// The reader on page 3 of 75 after a wait, everything as it should be.
Observation reader() {
    // Several facts stand here twice and must agree: page 3 is the frame of mcCon, the text "03"
    // and the state's page; the bookmark list is in both state and store; LOOPING goes with the
    // label "on". Many cases change one side alone, so a new default here has to be changed on
    // both.
    Observation o;
    Json marker = clip("mcBookMark");
    marker["label"] = "gray";
    Json window = clip("mcWinBookList", Json::array({clip("mcUndo")}));
    window["visible"] = false;
    window["children"][0]["visible"] = false;
    // The marker and the window are copied into the tree here, so their own fields have to be set
    // before this line. Later edits go through at().
    Json con = clip("mcCon", Json::array({clip("mcBookMe", Json::array({marker, window}))}));
    con["frame"] = 3;
    con["totalFrames"] = 75;
    Json label = node("text", "txtPage");
    label["text"] = "03";
    Json loop = clip("mcLoop");
    loop["label"] = "on";
    Json dialog = clip("mcPageDialog");
    dialog["visible"] = false;
    // The root's name is empty and is no part of a path, so paths start at its children, as in
    // "mcCon.mcBookMe".
    o.tree = clip("", Json::array({con, label, node("button", "btnPrev"), node("button", "btnNext"),
                                   loop, dialog}));
    o.state = Json{{"ok", true},
                   {"LOOPING", true},
                   {"FRAME_STR", "_1"},
                   {"creditWindow", false},
                   {"arrBookMe", flags(75)},
                   {"main", {{"frame", 12}, {"label", "main"}}},
                   {"page", 3},
                   {"textInput", false},
                   {"background", false}};
    o.store = Json{{"ok", true}, {"arrBookMe", flags(75)}};
    o.sounds = Json{{"ok", true}, {"playing", Json::array()}, {"events", Json::array()}};
    return o;
}

// The numbers fit together: 1000 before plus a wait of 100 gives 1100 after, and the answer's t
// says 1100 too. The clock cases break one of these at a time.
Step waited() {
    Step s;
    s.line = "wait 100";
    s.answer = R"({"ok":true,"t":1100})";
    s.settled = true;
    s.waitMs = 100;
    s.before = 1000;
    s.after = 1100;
    return s;
}

// The lookup gives read access, and the cast lets a case edit the node in place. The path must
// name a node that exists, because the result is dereferenced at once. Adding to a children array
// may move its elements, so take a new reference after a push_back instead of keeping an old one.
Json& at(Observation& o, const std::string& path) { return const_cast<Json&>(*o.node(path)); }

// No lines give an empty string, so comparing the result with "" checks that nothing failed and
// prints the failures if something did.
std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
}

struct Case {
    const char* name;
    // Edits the step and the later of the two observations; the earlier one stays a plain
    // reader().
    std::function<void(Step&, Observation&)> change;
    const char* rule;  // the failure's rule, or empty when the change breaks nothing
};

TEST(SoakInvariants, EachRuleFailsOnWhatBreaksItAndOnlyThat) {
    const std::vector<Case> cases = {
        {"as it should be", [](Step&, Observation&) {}, ""},
        {"no answer", [](Step& s, Observation&) { s.answer.clear(); }, "answer:"},
        {"two lines", [](Step& s, Observation&) { s.answer = "{\"ok\":true}\n{}"; }, "answer:"},
        {"not JSON", [](Step& s, Observation&) { s.answer = "ok"; }, "answer:"},
        {"valid refused",
         [](Step& s, Observation&) {
             s.waitMs = -1;
             s.answer = R"({"ok":false,"error":"wait: no"})";
         },
         "answer:"},
        {"refused without error",
         [](Step& s, Observation&) {
             s.waitMs = -1;
             s.wellFormed = false;
             s.answer = R"({"ok":false})";
         },
         "answer:"},
        {"bad carried out",
         [](Step& s, Observation&) {
             s.wellFormed = false;
             s.waitMs = -1;
             s.answer = R"({"ok":true})";
         },
         "answer:"},
        {"bad refused",
         [](Step& s, Observation&) {
             // A complete refusal needs ok false as well as an error text. The cases above each
             // miss one part: a valid command refused, a refusal with no error, and a malformed
             // command answered with ok true.
             s.wellFormed = false;
             s.waitMs = -1;
             s.answer = R"({"ok":false,"error":"wait: usage: wait MS"})";
         },
         ""},
        {"dialog over the bookmark window",
         [](Step&, Observation& o) {
             // This pair may be visible together, unlike the dialog and the credits overlay below.
             at(o, "mcPageDialog")["visible"] = true;
             at(o, "mcCon.mcBookMe.mcWinBookList")["visible"] = true;
         },
         ""},
        {"credits flag without the overlay",
         [](Step&, Observation& o) { o.state["creditWindow"] = true; }, "overlays:"},
        {"credits overlay and the dialog",
         [](Step&, Observation& o) {
             // The overlay has no name, so its symbol is what identifies it. The creditWindow flag
             // is raised along with it, which leaves the visible dialog as the one thing wrong.
             Json credits = clip("");
             credits["symbol"] = "CreditsScreen";
             o.tree["children"].push_back(credits);
             o.state["creditWindow"] = true;
             at(o, "mcPageDialog")["visible"] = true;
         },
         "overlays:"},
        {"gate over the credits overlay",
         [](Step&, Observation& o) {
             Json credits = clip("");
             credits["symbol"] = "CreditsScreen";
             o.tree["children"].push_back(credits);
             o.tree["children"].push_back(clip("parentGate"));
             o.state["creditWindow"] = true;
         },
         ""},
        {"two gates",
         [](Step&, Observation& o) {
             o.tree["children"].push_back(clip("parentGate"));
             o.tree["children"].push_back(clip("parentGate"));
         },
         "overlays:"},
        {"gate over the dialog",
         [](Step&, Observation& o) {
             o.tree["children"].push_back(clip("parentGate"));
             at(o, "mcPageDialog")["visible"] = true;
         },
         "overlays:"},
        {"label of another page", [](Step&, Observation& o) { at(o, "txtPage")["text"] = "04"; },
         "page:"},
        {"state of another page", [](Step&, Observation& o) { o.state["page"] = 4; }, "page:"},
        {"previous hidden", [](Step&, Observation& o) { at(o, "btnPrev")["visible"] = false; },
         "page:"},
        {"next shown on the last page",
         [](Step&, Observation& o) {
             // Frame, state and label all move to 75 so that they agree with each other. What
             // remains wrong is btnNext, which reader() leaves visible.
             at(o, "mcCon")["frame"] = 75;
             o.state["page"] = 75;
             at(o, "txtPage")["text"] = "75";
         },
         "page:"},
        {"the store lost a bookmark", [](Step&, Observation& o) { o.state["arrBookMe"][5] = true; },
         "bookmarks:"},
        {"the store has no list", [](Step&, Observation& o) { o.store["arrBookMe"] = nullptr; },
         "bookmarks:"},
        {"a deletion kept on disk with no undo",
         [](Step&, Observation& o) { o.store["arrBookMe"][5] = true; }, "bookmarks:"},
        {"a deletion kept on disk while its undo is offered",
         [](Step&, Observation& o) {
             // The same difference between store and state fails in the case before. It passes
             // here because the undo is on offer, for which both the window and the button in it
             // must be made visible.
             o.store["arrBookMe"][5] = true;
             at(o, "mcCon.mcBookMe.mcWinBookList")["visible"] = true;
             at(o, "mcCon.mcBookMe.mcWinBookList.mcUndo")["visible"] = true;
         },
         ""},
        {"a deletion kept on disk before a frame ran",
         [](Step& s, Observation& o) {
             o.store["arrBookMe"][5] = true;
             // Without a settled step the store may still differ from the state; the red marker
             // below gets the same allowance.
             s.settled = false;
         },
         ""},
        {"red marker on a page without a bookmark",
         [](Step&, Observation& o) { at(o, "mcCon.mcBookMe.mcBookMark")["label"] = "red"; },
         "bookmarks:"},
        {"red marker before a frame ran",
         [](Step& s, Observation& o) {
             s.settled = false;
             at(o, "mcCon.mcBookMe.mcBookMark")["label"] = "red";
         },
         ""},
        {"moving marker",
         [](Step&, Observation& o) {
             // A marker between labels is accepted while it plays. The next case has the same null
             // label but a stopped marker, and fails.
             at(o, "mcCon.mcBookMe.mcBookMark")["label"] = nullptr;
             at(o, "mcCon.mcBookMe.mcBookMark")["playing"] = true;
         },
         ""},
        {"marker stopped between its labels",
         [](Step&, Observation& o) { at(o, "mcCon.mcBookMe.mcBookMark")["label"] = nullptr; },
         "bookmarks:"},
        {"flags for another page count",
         [](Step&, Observation& o) {
             // Both lists get 75 entries, so they agree with each other and are wrong just against
             // the 76 that totalFrames of 75 calls for.
             o.state["arrBookMe"] = flags(74);
             o.store["arrBookMe"] = flags(74);
         },
         "bookmarks:"},
        {"entry 0 set",
         [](Step&, Observation& o) {
             o.state["arrBookMe"][0] = true;
             o.store["arrBookMe"][0] = true;
         },
         "bookmarks:"},
        {"the page shown bookmarked",
         [](Step&, Observation& o) {
             o.state["arrBookMe"][3] = true;
             o.store["arrBookMe"][3] = true;
             at(o, "mcCon.mcBookMe.mcBookMark")["label"] = "red";
         },
         ""},
        {"another page bookmarked",
         [](Step&, Observation& o) {
             // The two lists agree and a gray marker is right for page 3. What fails is that page
             // 2 gained a bookmark since the previous observation while page 3 was shown.
             o.state["arrBookMe"][2] = true;
             o.store["arrBookMe"][2] = true;
         },
         "bookmarks:"},
        {"one recording", [](Step&, Observation& o) { o.sounds["playing"] = {"mcSound1:_2"}; }, ""},
        {"two recordings at once",
         [](Step&, Observation& o) {
             // Two strings in braces become a JSON array; nlohmann makes an object only when each
             // element is itself a pair that starts with a string.
             o.sounds["playing"] = {"mcSound1:_2", "Excercise"};
         },
         "sound:"},
        {"keyboard up without the dialog",
         [](Step&, Observation& o) { o.state["textInput"] = true; }, "text input:"},
        {"keyboard up in the dialog",
         [](Step&, Observation& o) {
             o.state["textInput"] = true;
             at(o, "mcPageDialog")["visible"] = true;
         },
         ""},
        {"in the background unasked", [](Step&, Observation& o) { o.state["background"] = true; },
         "background:"},
        {"loop switch off, looping on",
         [](Step&, Observation& o) { at(o, "mcLoop")["label"] = "off"; }, "loop:"},
        {"the clock ran on", [](Step& s, Observation&) { s.after = 1116.667; }, "clock:"},
        {"the answer's time", [](Step& s, Observation&) { s.answer = R"({"ok":true,"t":1000})"; },
         "clock:"},
    };
    for (const Case& c : cases) {
        Step step = waited();
        Observation now = reader();
        c.change(step, now);
        // A new checker for each case keeps a remembered pause or restart from leaking into the
        // next one.
        std::vector<std::string> failures = soak::Invariants().check(step, reader(), now);
        if (std::string(c.rule).empty()) {
            EXPECT_TRUE(failures.empty()) << c.name << ":\n" << joined(failures);
        } else {
            // Stops the test before failures[0] would read from an empty list.
            ASSERT_FALSE(failures.empty()) << c.name;
            // Searching backwards from position 0 can match only at the start, so 0 means that the
            // first message begins with the rule's name. Later messages are printed but not
            // compared.
            EXPECT_EQ(failures[0].rfind(c.rule, 0), 0u) << c.name << ":\n" << joined(failures);
        }
    }
}

TEST(SoakInvariants, NothingSoundsAfterAPauseUntilTheNextInput) {
    // One checker serves all three checks: the first tells it of the pause, the second must still
    // know of it, and the third lifts it.
    soak::Invariants rules;
    Observation playing = reader();
    playing.sounds["playing"] = Json::array({"mcSound1:_2"});
    Step pause;
    pause.line = "tap 172 1275";
    pause.answer = R"({"ok":true,"target":"btnPause"})";
    pause.input = true;
    pause.pause = true;
    EXPECT_EQ(joined(rules.check(pause, reader(), reader())), "");
    // A wait brings no input: whatever sounds then started by itself.
    std::vector<std::string> failures = rules.check(waited(), reader(), playing);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], R"(sound: ["mcSound1:_2"] playing after the pause)");
    // The copy keeps input set, so clearing the pause flag turns it into an ordinary input, after
    // which the same recording may sound.
    Step tap = pause;
    tap.answer = R"({"ok":true,"target":"mcCon.lessson1.mcBtnCon.btn2"})";
    tap.pause = false;
    EXPECT_EQ(joined(rules.check(tap, reader(), playing)), "");
}

TEST(SoakInvariants, TheStoreReadsTheSameAfterARestart) {
    Json stored = flags(75);
    stored[7] = true;
    for (bool same : {true, false}) {
        soak::Invariants rules;
        // Hands over the list that the next check compares with the store. With same false the
        // store lacks page 7 and that check must fail.
        rules.restarted(stored);
        Observation start = reader();
        // With no list in the state there is nothing to hold the store against. Otherwise page 7,
        // set in the store alone, would break the bookmarks rule and hide what is tested here.
        start.state["arrBookMe"] = nullptr;
        start.store["arrBookMe"] = same ? stored : flags(75);
        std::vector<std::string> failures = rules.check(waited(), reader(), start);
        EXPECT_EQ(failures.empty(), same) << joined(failures);
        // Once: the next observation is free to differ, the app may have changed it.
        EXPECT_EQ(joined(rules.check(waited(), reader(), start)), "");
    }
}

TEST(SoakPicker, GateQuestionsAreAnswered) {
    // The whole form "What is A plus B?" is needed: twenty-one plus four gives 25, while another
    // operation, a missing number or a missing "What is" gives -1.
    const std::vector<std::pair<std::string, int>> cases = {
        {"What is twelve plus three?", 15},  {"What is nineteen plus nine?", 28},
        {"What is eleven plus seven?", 18},  {"What is twenty-one plus four?", 25},
        {"What is twelve minus three?", -1}, {"What is twelve plus?", -1},
        {"twelve plus three", -1},           {"", -1},
    };
    for (const auto& [question, answer] : cases)
        EXPECT_EQ(soak::EventPicker::gateAnswer(question), answer) << question;
}

TEST(SoakPicker, ClicksOnlyWhatIsShownAndTakesEvents) {
    Observation o = reader();
    // The button is visible and has an area of its own, so its hidden parent is the one reason to
    // leave it out.
    at(o, "mcPageDialog")["children"] = Json::array({node("button", "btnGo")});
    o.tree["children"].push_back(node("shape", "shpBack"));
    // The third bound is 0, which leaves the button without area although it is visible.
    o.tree["children"].push_back(node("button", "btnFlat", {5, 5, 0, 30}));
    std::set<std::string> paths;
    for (const auto& t : soak::EventPicker::targets(o.tree)) paths.insert(t.path);
    EXPECT_TRUE(paths.count("btnPrev"));
    EXPECT_TRUE(paths.count("mcCon.mcBookMe.mcBookMark"));
    EXPECT_FALSE(paths.count("mcPageDialog.btnGo")) << "inside a hidden dialog";
    EXPECT_FALSE(paths.count("mcCon.mcBookMe.mcWinBookList.mcUndo")) << "hidden";
    EXPECT_FALSE(paths.count("shpBack")) << "shapes take no events";
    EXPECT_FALSE(paths.count("btnFlat")) << "no area";
}

TEST(SoakPicker, TheSameSeedSendsTheSameCommands) {
    auto commands = [](uint64_t seed) {
        // Each call starts a new picker and feeds it the same unchanging observation, so the seed
        // is the one thing that differs between runs.
        soak::EventPicker picker(seed, "/tmp");
        Observation o = reader();
        std::vector<std::string> lines;
        for (int i = 0; i < 500; ++i) lines.push_back(picker.next(o).line);
        return lines;
    };
    EXPECT_EQ(commands(7), commands(7));
    EXPECT_NE(commands(7), commands(8));
    // Every kind of event comes up within a few hundred.
    std::set<std::string> words;
    // A command without arguments has no space; find then gives npos and substr keeps the whole
    // line.
    for (const std::string& line : commands(7)) words.insert(line.substr(0, line.find(' ')));
    for (const char* w : {"click", "tap", "swipe", "down", "up", "key", "type", "wait", "frames"})
        EXPECT_TRUE(words.count(w)) << w;
}

}  // namespace
