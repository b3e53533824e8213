/*
 * Steps clips through their frames, by playing or by goto, to check which children exist on a
 * frame and when scripts, actions and sounds run. Behaviour comes from factories in w.registry,
 * which must be added before load(), because load() already builds the root and enters its frame
 * 1. The Library tests that expect a refusal call Library::parse directly and look for a
 * BundleError whose message names the fault.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "RuntimeFixture.h"

namespace fs = std::filesystem;

using namespace rt;
using rt::testing::World;

namespace {

// Both ends of from and to count, so frame 1 has keeper, frame 2 keeper and late, frame 3 late,
// and frame 4 last. Nothing in the bundle stops the root, so it plays until a test or script stops
// it.
const char* kSymbols = R"({
  "Root": {"kind": "clip", "frames": 4, "labels": {"two": 2, "four": 4},
    "children": [
      {"name": "keeper", "symbol": "Box", "from": 1, "to": 2},
      {"name": "late", "symbol": "Box", "from": 2, "to": 3},
      {"name": "last", "symbol": "Inner", "from": 4, "to": 4}
    ]},
  "Box": {"kind": "clip", "frames": 1,
    "children": [{"name": "dot", "symbol": "Dot"}]},
  "Inner": {"kind": "clip", "frames": 3, "children": [{"name": "dot", "symbol": "Dot"}]},
  "Dot": {"kind": "shape", "items": [{"type": "rect", "x": 0, "y": 0, "w": 10, "h": 10, "fill": "#000"}]}
})";

// Logs its name and child count on entering frame 1. The text is built when the script runs,
// because in the constructor the clip has neither its name nor its children yet.
struct Recorder : Clip {
    // Static because the factory makes recorders without arguments. It must point at a live vector
    // before a Recorder enters frame 1, as the script does not test for null.
    static std::vector<std::string>* log;
    Recorder() {
        addFrameScript(1, [this] {
            log->push_back("script1:" + name() + ":children=" + std::to_string(numChildren()));
        });
    }
};
std::vector<std::string>* Recorder::log = nullptr;

}  // namespace

TEST(Frames, FrameScriptSeesTheChildrenOfItsFrame) {
    World w;
    std::vector<int> seen;
    // The symbol names no class, so the factory is found under the symbol's own name.
    w.registry.add("Root", [&] {
        auto c = std::make_shared<Clip>();
        // The scripts hold a plain pointer: a shared_ptr kept by the clip's own script would form
        // a cycle, and the clip would never be freed.
        auto* raw = c.get();
        for (int f = 1; f <= 4; ++f)
            c->addFrameScript(f, [raw, &seen] {
                seen.push_back(raw->numChildren());
                raw->stop();
            });
        return c;
    });
    w.load(kSymbols);
    Clip* root = w.root();
    // load() has already run frame 1's script, once, with keeper as the only child.
    ASSERT_EQ(seen, std::vector<int>{1});
    EXPECT_NE(root->childByName("keeper"), nullptr);
    root->gotoAndStop(2);
    EXPECT_EQ(seen.back(), 2);  // keeper and late both visible to frame 2's script
    EXPECT_NE(root->childByName("late"), nullptr);
    root->gotoAndStop("four");
    EXPECT_EQ(seen.back(), 1);
    EXPECT_EQ(root->childByName("keeper"), nullptr);
    EXPECT_EQ(root->childByName("late"), nullptr);
    ASSERT_NE(root->childByName("last"), nullptr);
}

TEST(Frames, ChildCoveringBothFramesPersistsWithItsState) {
    World w;
    w.load(kSymbols);
    Clip* root = w.root();
    root->stop();
    Node* keeper = root->childByName("keeper");
    ASSERT_NE(keeper, nullptr);
    // The placement gives no x, so keeper starts at 0. The 123 marks this instance and would be
    // lost if frame 2 built a new one.
    keeper->setX(123);
    root->gotoAndStop(2);
    EXPECT_EQ(root->childByName("keeper"), keeper);
    EXPECT_EQ(keeper->x(), 123);
    // Leaving its span and coming back makes a new instance from the placement.
    root->gotoAndStop(4);
    // The old keeper pointer must not be used from here on, since frame 4 lies outside its span
    // and may have freed it. The child is looked up again by name.
    root->gotoAndStop(1);
    ASSERT_NE(root->childByName("keeper"), nullptr);
    EXPECT_EQ(root->childByName("keeper")->x(), 0);
}

TEST(Frames, GotoToMissingLabelOrFrameChangesNothing) {
    World w;
    w.load(kSymbols);
    Clip* root = w.root();
    root->gotoAndStop("two");
    ASSERT_EQ(root->currentFrame(), 2);
    // A failed goto leaves the play state alone too, so the stopped clip must not start playing.
    root->gotoAndPlay("nowhere");
    EXPECT_EQ(root->currentFrame(), 2);
    EXPECT_FALSE(root->isPlaying());
    // Frames run from 1 to 4 here. Numbers outside are ignored, not clamped, which would have
    // landed on 1 or 4.
    root->gotoAndStop(0);
    root->gotoAndStop(99);
    EXPECT_EQ(root->currentFrame(), 2);
    EXPECT_EQ(root->currentFrameLabel(), "two");
    root->gotoAndStop(3);
    EXPECT_EQ(root->currentFrameLabel(), "");  // the label of frame 2 does not carry over
}

TEST(Frames, NewChildrenEnterTheirFrameOneBeforeTheParentsScript) {
    World w;
    std::vector<std::string> log;
    Recorder::log = &log;
    w.registry.add("Box", [] { return std::make_shared<Recorder>(); });
    w.registry.add("Root", [&] {
        auto c = std::make_shared<Clip>();
        c->addFrameScript(1, [&log] { log.push_back("root1"); });
        return c;
    });
    w.load(kSymbols);
    // Only keeper is placed on frame 1, so one Recorder and the root log a line each; late, also a
    // Box, is not built until frame 2.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "script1:keeper:children=1");  // its own child first
    EXPECT_EQ(log[1], "root1");
}

TEST(Frames, PlayingAdvancesOnePerDisplayedFrameAndWraps) {
    World w;
    w.load(kSymbols);
    Clip* root = w.root();
    EXPECT_TRUE(root->isPlaying());
    EXPECT_EQ(root->currentFrame(), 1);
    // Three steps lead from frame 1 to 4, and the fourth wraps to 1. The clip last has three
    // frames of its own, so it would show 2 if it advanced on the frame that made it.
    w.frames(3);
    EXPECT_EQ(root->currentFrame(), 4);
    // The child born on frame 4 does not advance on the frame that created it.
    auto* last = root->child<Clip>("last");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->currentFrame(), 1);
    w.frames(1);
    EXPECT_EQ(root->currentFrame(), 1);
}

TEST(Frames, SingleFrameClipDoesNotReenterByPlaying) {
    World w;
    int runs = 0;
    w.registry.add("Box", [&] {
        auto c = std::make_shared<Clip>();
        c->addFrameScript(1, [&runs] { ++runs; });
        return c;
    });
    w.load(kSymbols);
    // The root has to stand still: on frame 2 it would place late, a second Box, whose first frame
    // would add to runs. The one run counted comes from load().
    w.root()->stop();
    w.frames(5);
    EXPECT_EQ(runs, 1);
}

TEST(Frames, BuiltInStopActionAndFrameSounds) {
    World w;
    std::vector<std::string> played;
    int stops = 0;
    w.load(R"({
      "Root": {"kind": "clip", "frames": 1, "children": [{"name": "reel", "symbol": "Reel"}]},
      "Reel": {"kind": "clip", "frames": 6, "labels": {"_1": 2},
        "sounds": [{"frame": 2, "sound": "Reel:_1"}],
        "actions": {"1": ["stop"], "4": ["stop"], "6": ["stopSounds"]}}
    })",
           "Root", R"("sounds": {"Reel:_1": {"file": "x.opus", "ms": 40}},)");
    // These hooks can wait until after load(), as entering frame 1 only stops the reel. The sound
    // on frame 2 needs its entry in the extra bundle text, or the load would be refused.
    w.stage->playFrameSound = [&](const std::string& id) { played.push_back(id); };
    w.stage->stopAllSounds = [&] { ++stops; };
    auto* reel = w.at<Clip>("reel");
    ASSERT_NE(reel, nullptr);
    w.frames(2);
    EXPECT_EQ(reel->currentFrame(), 1);  // stopped by its frame-1 action
    // The label _1 is frame 2, and the goto plays that frame's sound at once, before another frame
    // is displayed. The five frames that follow get no further than the stop on frame 4.
    reel->gotoAndPlay("_1");
    EXPECT_EQ(played, std::vector<std::string>{"Reel:_1"});
    w.frames(5);
    EXPECT_EQ(reel->currentFrame(), 4);
    // Starts again past the stop on frame 4, so one displayed frame reaches 6 and its stopSounds
    // action.
    reel->gotoAndPlay(5);
    w.frames(1);
    EXPECT_EQ(stops, 1);
}

TEST(Frames, NestedGotoFromAChildScriptWins) {
    World w;
    w.registry.add("Box", [] {
        auto c = std::make_shared<Clip>();
        auto* raw = c.get();
        c->addFrameScript(1, [raw] {
            // When keeper enters its frame 1 the root is on frame 1 and nothing happens. When late
            // does, the root already reports frame 2, so this goto runs inside the root's own
            // goto, and the outer one must not go on to run frame 2's script afterwards.
            if (auto* p = raw->parentClip(); p && p->currentFrame() == 2) p->gotoAndStop(4);
        });
        return c;
    });
    int frame2Script = 0;
    w.registry.add("Root", [&] {
        auto c = std::make_shared<Clip>();
        c->addFrameScript(2, [&] { ++frame2Script; });
        return c;
    });
    w.load(kSymbols);
    w.root()->gotoAndStop(2);  // "late" is new on frame 2 and sends the root on
    EXPECT_EQ(w.root()->currentFrame(), 4);
    EXPECT_EQ(frame2Script, 0);
    EXPECT_NE(w.root()->childByName("last"), nullptr);
}

TEST(Library, RejectsInconsistentBundlesWithOneLine) {
    struct Case {
        const char* symbols;
        const char* message;
    } cases[] = {
        {R"({"Root": {"kind": "clip", "children": [{"name": "a", "symbol": "Nope"}]}})",
         "symbol Root: child a places unknown symbol 'Nope'"},
        // A name with a line break in it still gives one line, the break shown as in JSON.
        {R"({"Root": {"kind": "clip", "children": [{"name": "a", "symbol": "No\npe\r"}]}})",
         "symbol Root: child a places unknown symbol 'No\\npe\\r'"},
        {R"({"Root": {"kind": "clip", "frames": 2, "labels": {"x": 3}}})",
         "symbol Root: label 'x' on frame 3 outside frames 1..2"},
        {R"({"Root": {"kind": "clip", "frames": 2, "children": [
            {"name": "a", "symbol": "S", "from": 1, "to": 2}, {"name": "a", "symbol": "S", "from": 2, "to": 2}]},
            "S": {"kind": "shape"}})",
         "symbol Root: two children named a share frames"},
        {R"({"Root": {"kind": "clip", "sounds": [{"frame": 1, "sound": "x"}]}})",
         "symbol Root: sound 'x' on frame 1 has no recording"},
        {R"({"Root": {"kind": "clip", "actions": {"1": ["dance"]}}})",
         "symbol Root: action 'dance' on frame 1 is not handled by its class"},
        {R"({"Root": {"kind": "clip", "children": [{"symbol": "Root"}]}})",
         "symbol Root: places itself"},
        {R"({"Root": {"kind": "blob"}})", "symbol Root: unknown kind 'blob'"},
        {R"({"Root": {"kind": "clip", "class": "Ghost"}})",
         "symbol Root: class 'Ghost' has no behaviour"},
        {R"({"Root": {"kind": "clip"}, "T": {"kind": "text", "color": "red"}})",
         "symbol T: bad colour 'red'"},
    };
    for (auto& c : cases) {
        // The registry is empty, so the class Ghost and the action dance have nothing to handle
        // them.
        Registry registry;
        std::string text = std::string(R"({"root": "Root", "symbols": )") + c.symbols + "}";
        try {
            Library::parse(text, ".", &registry, "lib.json", false);
            ADD_FAILURE() << "accepted: " << c.symbols;
        } catch (const BundleError& e) {
            std::string msg = e.what();
            // rfind from position 0 can match only at the start, so this tests the prefix; the
            // wanted text may stand anywhere after it.
            EXPECT_EQ(msg.rfind("lectern: lib.json: ", 0), 0u) << msg;
            EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
            EXPECT_EQ(msg.find('\n'), std::string::npos) << msg;
        }
    }
    EXPECT_THROW(Library::parse("{not json", ".", nullptr, "lib.json", false), BundleError);
}

// Values outside what the program can run, and numbers beyond a double, stop the load with the
// same one line as any other fault, naming the file and, inside a symbol, the symbol.
TEST(Library, RejectsValuesOutOfRangeWithOneLine) {
    // Left open on purpose: Root, symbols and the document still need their closing braces. A case
    // can therefore add members to Root, close it and add a second symbol, or close symbols as
    // well and add a top-level member.
    const std::string root = R"("root": "Root", "symbols": {"Root": {"kind": "clip")";
    // 1e308 fits a double and reaches the range check, while 9e999 does not and fails as JSON. An
    // action key is text, so "1e5" is refused although it would equal 100000 as a number. Where
    // Root places itself with from at 1e200, the range is the fault to be reported.
    struct Case {
        std::string text;
        const char* message;
    } cases[] = {
        {"{" + root + "}}, \"stage\": \"big\"}", "'stage' must be an object"},
        {R"({"format": 2, )" + root + "}}}", "'format' is 2, and this program reads format 1 only"},
        {R"({"markColours": {"x": "#ff0000"}, )" + root + "}}}",
         "markColours: 'x' is not one combining mark"},
        {R"({"markColours": {"\u064e\u064e": "#ff0000"}, )" + root + "}}}",
         "is not one combining mark"},
        {R"({"markColours": {"\u064e": "red"}, )" + root + "}}}", "bad colour 'red'"},
        {R"({"markColours": [], )" + root + "}}}", "'markColours' must be an object"},
        {"{" + root + R"(}, "T": {"kind": "text", "vowelColours": true}}})",
         "symbol T: asks for vowelColours but the bundle has no 'markColours'"},
        {R"({"format": 1e300, )" + root + "}}}", "'format' is 1e+300"},
        {R"({"format": "1", )" + root + "}}}", "'format' is \"1\""},
        {R"({"stage": {"width": -5}, )" + root + "}}}", "'width' is -5, not from 1 to 10000"},
        {R"({"stage": {"width": 1e308}, )" + root + "}}}", "'width' is 1e+308, not from 1"},
        {R"({"stage": {"height": 0}, )" + root + "}}}", "'height' is 0, not from 1"},
        {R"({"stage": {"fps": 0}, )" + root + "}}}", "'fps' is 0, not from 1 to 240"},
        {R"({"stage": {"fps": 1e308}, )" + root + "}}}", "'fps' is 1e+308, not from 1 to 240"},
        {R"({"stage": {"fps": 9e999}, )" + root + "}}}", "not valid JSON"},
        {"{" + root + R"(, "frames": 9e999}}})", "not valid JSON"},
        {"{" + root + R"(, "sounds": [{"frame": 1e116, "sound": "s"}]}}})",
         "symbol Root: sound on frame 1e+116 outside the frames"},
        {"{" + root + R"(, "frames": 1e12}}})",
         "symbol Root: 'frames' is 1e+12, not from 1 to 100000"},
        {"{" + root + R"(, "frames": 2.5}}})", "symbol Root: 'frames' is 2.5, not a whole number"},
        {"{" + root + R"(, "labels": {"x": 99999999999}}}})",
         "symbol Root: label 'x' on frame 1e+11 outside"},
        {"{" + root + R"(, "actions": {"1e5": ["stop"]}}}})", "'1e5' is not a frame number"},
        {"{" + root + R"(, "children": [{"symbol": "Root", "from": 1e200}]}}})",
         "symbol Root: 'from' is 1e+200, not from -100000 to 100000"},
        {"{" + root + R"(, "children": [{"symbol": "Root", "x": -1e300}]}}})", "'x' is -1e+300"},
        {"{" + root + R"(}, "T": {"kind": "text", "font": "F", "size": 0}}})",
         "symbol T: 'size' is 0"},
        {"{" + root + R"(}, "S": {"kind": "shape", "items": [3]}}})",
         "symbol S: looked for 'type'"},
        {R"({"sounds": {"s": {"file": "a.opus", "ms": -1}}, )" + root + "}}}", "'ms' is -1"},
        {R"({"fonts": [7], )" + root + "}}}", "looked for 'family'"},
        {R"({"fonts": [{"family": "F"}], )" + root + "}}}", "font F names no file"},
    };
    for (auto& c : cases) {
        try {
            Library::parse(c.text, ".", nullptr, "lib.json", false);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const BundleError& e) {
            std::string msg = e.what();
            EXPECT_EQ(msg.rfind("lectern: lib.json: ", 0), 0u) << msg;
            EXPECT_NE(msg.find(c.message), std::string::npos) << msg << "\n  wanted: " << c.message;
            EXPECT_EQ(msg.find('\n'), std::string::npos) << msg;
        }
    }
    // The ends of each range load.
    EXPECT_NO_THROW(Library::parse(
        R"({"format": 1, "stage": {"width": 1, "height": 10000, "fps": 240}, )" + root + "}}}", ".",
        nullptr, "lib.json", false));
}

// Every file the library names must stay inside the bundle folder once links are followed.
TEST(Library, FilesOutsideTheBundleAreRefused) {
    // The process id keeps parallel runs apart, and remove_all clears leftovers from an earlier
    // run with the same id, which would make create_symlink throw.
    fs::path root = fs::temp_directory_path() / ("lectern-lib-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "bundle" / "fonts");
    fs::create_directories(root / "outside");
    std::ofstream(root / "outside" / "x.ttf") << "x";
    std::ofstream(root / "bundle" / "fonts" / "in.ttf") << "x";
    // Both links sit inside the bundle and lead out of it, one as a file and one as a folder, so
    // looking at the name alone would not reveal them.
    fs::create_symlink(root / "outside" / "x.ttf", root / "bundle" / "fonts" / "link.ttf");
    fs::create_symlink(root / "outside", root / "bundle" / "fonts" / "dir");
    std::string bundle = (root / "bundle").string();
    const std::string font = R"("fonts": [{"family": "F", "file": ")";
    // Wraps one file entry in a minimal bundle. fonts is a list while sounds and images are
    // objects, so the closing text differs, and the choice is made by the address of member, not
    // by its text.
    auto load = [&](const std::string& member, const std::string& file) {
        std::string text = "{" + member + file + (&member == &font ? "\"}]," : "\"}},") +
                           R"("root": "Root", "symbols": {"Root": {"kind": "clip"}}})";
        Library::parse(text, bundle, nullptr, "lib.json", true);
    };
    const std::string sound = R"("sounds": {"s": {"ms": 1, "file": ")";
    const std::string image = R"("images": {"i": {"width": 1, "height": 1, "file": ")";
    struct Case {
        // Has to be a reference: a copy of font would have another address, get the closing meant
        // for an object and give broken JSON.
        const std::string& member;
        std::string file;
        const char* who;
    } bad[] = {
        {font, "../outside/x.ttf", "font F"},
        {font, (root / "outside" / "x.ttf").string(), "font F"},
        {font, "fonts/link.ttf", "font F"},
        {font, "fonts/dir/x.ttf", "font F"},
        // A bundle's names are relative: in an archive a place on disk means nothing.
        {font, (root / "bundle" / "fonts" / "in.ttf").string(), "font F"},
        {sound, "../outside/x.ttf", "sound s"},
        {image, "fonts/dir/x.ttf", "image i"},
    };
    for (auto& c : bad) {
        try {
            load(c.member, c.file);
            ADD_FAILURE() << "accepted " << c.file;
        } catch (const BundleError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string(c.who) + ": file '" + c.file +
                                                 "' lies outside the bundle"),
                      std::string::npos)
                << e.what();
        }
    }
    // The same helper loads a good name, which shows that the refusals come from where the file
    // lies and not from the text built around it.
    EXPECT_NO_THROW(load(font, "fonts/in.ttf"));
    fs::remove_all(root);
}

TEST(Library, ClassFallbackAndPlacementProperties) {
    World w;
    int made = 0;
    w.registry.add("Panel", [&] {
        ++made;
        return std::make_shared<Clip>();
    });
    w.load(R"({
      "Root": {"kind": "clip", "children": [
        {"name": "p", "symbol": "PagePanel", "x": 10, "y": 20, "scaleX": 2, "alpha": 0.5, "visible": false}]},
      "PagePanel": {"kind": "clip", "class": "Panel"}
    })");
    Node* p = w.at("p");
    ASSERT_NE(p, nullptr);
    // The factory was found through the symbol's class, Panel, and ran once for the one placement;
    // the node still reports its own symbol name.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(p->symbol(), "PagePanel");
    EXPECT_EQ(p->x(), 10);
    EXPECT_EQ(p->y(), 20);
    EXPECT_EQ(p->scaleX(), 2);
    EXPECT_EQ(p->alpha(), 0.5);
    EXPECT_FALSE(p->visible());
    // The path starts below the root, so a direct child's path is just its name.
    EXPECT_EQ(p->path(), "p");
}
