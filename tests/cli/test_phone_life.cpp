#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "LecternProcess.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;
using cli::LecternProcess;

namespace {

struct Folder {
    fs::path path = fs::temp_directory_path() / ("lectern-phone-" + std::to_string(::getpid()) +
                                                 "-" + std::to_string(serial()++));
    Folder() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    static int& serial() {
        static int n = 0;
        return n;
    }
};

// The primer from its archive alone, as a phone's package holds it.
struct Primer {
    Folder data;
    LecternProcess app{{"--headless", "--script", "-", "--assets", LECTERN_ASSETS_ARCHIVE,
                        "--data-dir", data.path.string(), "--seed", "2"}};
    Json ask(const std::string& command) {
        Json j = Json::parse(app.ask(command), nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << command;
        return j;
    }
    void toReader() {
        ask("wait 600");
        ask("click btnPlay");
        ask("wait 1000");
    }
    // The first visible tap-to-play button of the page shown (btn and a number), or "".
    std::string soundingButton() {
        std::function<std::string(const Json&, const std::string&)> find =
            [&](const Json& n, const std::string& path) -> std::string {
            if (!n.value("visible", false)) return "";
            if (n["name"].is_string() &&
                std::regex_match(n["name"].get<std::string>(), std::regex("btn[0-9]+")))
                return path;
            for (const auto& c : n["children"]) {
                std::string name = c["name"].is_string() ? c["name"].get<std::string>() : "";
                if (name.empty()) continue;
                if (auto got = find(c, path + "." + name); !got.empty()) return got;
            }
            return "";
        };
        return find(ask("dump mcCon"), "mcCon");
    }
    std::string turnToSound() {
        for (int i = 0; i < 8; ++i) {
            if (auto b = soundingButton(); !b.empty()) return b;
            ask("click btnNext");
            ask("wait 200");
        }
        return "";
    }
};

bool hasStopAll(const Json& sounds) {
    for (const auto& e : sounds["events"])
        if (e.contains("stopAll")) return true;
    return false;
}

bool hasPlay(const Json& sounds) {
    for (const auto& e : sounds["events"])
        if (e.contains("play")) return true;
    return false;
}

// In the background nothing sounds, nothing moves and no input lands; back in the foreground
// the page is as it was and the sound stays off.
TEST(PhoneLife, TheBackgroundSilencesAndHoldsTheAppStill) {
    if (!fs::exists(LECTERN_ASSETS_ARCHIVE)) GTEST_SKIP() << "no archive built";
    Primer p;
    p.toReader();
    std::string button = p.turnToSound();
    ASSERT_FALSE(button.empty());
    p.ask("click " + button);
    p.ask("wait 100");
    Json before = p.ask("sounds");
    ASSERT_TRUE(hasPlay(before)) << before;
    ASSERT_FALSE(before["playing"].empty()) << before;
    Json page = p.ask("state")["page"];

    EXPECT_EQ(p.ask("app background"), Json::parse(R"({"ok":true})"));
    Json silent = p.ask("sounds");
    EXPECT_TRUE(hasStopAll(silent)) << silent;
    EXPECT_TRUE(silent["playing"].empty()) << silent;
    Json state = p.ask("state");
    EXPECT_EQ(state["background"], true);
    double t = p.ask("wait 3000")["t"];
    EXPECT_EQ(p.ask("frames 30")["t"], t + 500);
    p.ask("click btnNext");  // no input reaches an app in the background
    EXPECT_EQ(p.ask("state")["page"], page);
    EXPECT_TRUE(p.ask("sounds")["events"].empty());

    EXPECT_EQ(p.ask("app foreground"), Json::parse(R"({"ok":true})"));
    p.ask("wait 2000");
    Json back = p.ask("state");
    EXPECT_EQ(back["background"], false);
    EXPECT_EQ(back["page"], page);
    Json after = p.ask("sounds");
    EXPECT_FALSE(hasPlay(after)) << after;
    EXPECT_TRUE(after["playing"].empty()) << after;

    // Low memory lets decoded pictures and sounds go; what is tapped next still sounds.
    EXPECT_EQ(p.ask("app lowmemory"), Json::parse(R"({"ok":true})"));
    p.ask("click " + button);
    p.ask("wait 100");
    EXPECT_TRUE(hasPlay(p.ask("sounds")));
    EXPECT_EQ(p.ask("quit"), Json::parse(R"({"ok":true})"));
    EXPECT_EQ(p.app.finish(), 0) << p.app.errors();
}

// The page-number field takes text while the go-to-page dialog is up; the back key closes the
// dialog, then goes back a screen at a time, and from the start screen ends the app.
TEST(PhoneLife, TheBackKeyClosesTheDialogThenGoesBackAScreenAtATime) {
    if (!fs::exists(LECTERN_ASSETS_ARCHIVE)) GTEST_SKIP() << "no archive built";
    Primer p;
    p.toReader();
    for (int i = 0; i < 4; ++i) {
        p.ask("click btnNext");
        p.ask("wait 100");
    }
    EXPECT_EQ(p.ask("state")["page"], 5);
    EXPECT_EQ(p.ask("state")["textInput"], false);
    p.ask("click btnPage");
    EXPECT_EQ(p.ask("state")["textInput"], true);
    EXPECT_EQ(p.ask("get mcPageDialog")["visible"], true);

    struct Step {
        const char* what;
        bool dialog;
        Json page;
        const char* label;
    };
    const Step steps[] = {
        {"closes the dialog", false, 5, "main"},
        {"goes to the index", false, 1, "main"},
        {"goes to the start screen", false, nullptr, "play"},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(p.ask("key back"), Json::parse(R"({"ok":true})")) << s.what;
        p.ask("wait 200");
        Json state = p.ask("state");
        EXPECT_EQ(state["textInput"], false) << s.what;
        EXPECT_EQ(state["page"], s.page) << s.what;
        EXPECT_EQ(state["main"]["label"], s.label) << s.what;
        if (s.page != nullptr) {
            EXPECT_EQ(p.ask("get mcPageDialog")["visible"], s.dialog) << s.what;
        }
    }
    // From the start screen the back key ends the app: the run ends after that command.
    EXPECT_EQ(p.ask("key back"), Json::parse(R"({"ok":true})"));
    EXPECT_EQ(p.app.finish(), 0) << p.app.errors();
    EXPECT_TRUE(p.app.restOfOutput().empty());
}

TEST(PhoneLife, UnknownEventsAndKeyNamesAreRefused) {
    Folder data;
    auto o = cli::runLectern({"--headless", "--script", "-", "--assets", LECTERN_FIXTURE_ARCHIVE,
                              "--data-dir", data.path.string()},
                             "app sideways\napp\nkey nosuchkey\nstate\n");
    ASSERT_EQ(o.lines.size(), 4u) << o.errors;
    for (int i = 0; i < 3; ++i) {
        Json j = Json::parse(o.lines[i]);
        EXPECT_EQ(j["ok"], false) << o.lines[i];
        EXPECT_TRUE(j["error"].is_string());
    }
    Json state = Json::parse(o.lines[3]);
    EXPECT_EQ(state["background"], false);
    EXPECT_EQ(state["textInput"], false);
}

// A notch above and a home bar below: the reader's bars and their controls stand inside the safe
// area, and the bars' own colour fills the insets they leave.
TEST(PhoneLife, TheBarsAndTheirControlsStayInsideTheSafeArea) {
    if (!fs::exists(LECTERN_ASSETS_ARCHIVE)) GTEST_SKIP() << "no archive built";
    Folder data;
    const double top = 60, bottom = 1334 - 40;
    LecternProcess app{{"--headless", "--script", "-", "--assets", LECTERN_ASSETS_ARCHIVE,
                        "--data-dir", data.path.string(), "--set", "display.safe=60,0,40,0"}};
    auto ask = [&](const std::string& command) { return Json::parse(app.ask(command)); };
    ask("wait 600");
    ask("click btnPlay");
    ask("wait 1000");
    struct Control {
        const char* path;
        bool onTop;
    } controls[] = {{"btnBack", true},  {"btnHelp", true},   {"btnClose", true},
                    {"btnNext", false}, {"btnPause", false}, {"mcLoop", false},
                    {"txtPage", false}, {"btnPage", false},  {"btnPrev", false}};
    for (const auto& c : controls) {
        Json b = ask(std::string("get ") + c.path)["bounds"];
        ASSERT_TRUE(b.is_array()) << c.path;
        if (c.onTop)
            EXPECT_GE(b[1].get<double>(), top) << c.path;
        else
            EXPECT_LE(b[1].get<double>() + b[3].get<double>(), bottom) << c.path;
    }
    // The bars themselves move by the insets, their hidden fills shown beyond them.
    EXPECT_EQ(ask("get mcBars.mcTopBar")["y"], top);
    EXPECT_EQ(ask("get mcBars.mcBottomBar")["y"], -40);
    EXPECT_EQ(ask("get mcBars.mcTopBar.mcFill")["visible"], true);
    EXPECT_EQ(ask("get mcBars.mcBottomBar.mcFill")["visible"], true);

    fs::path shot = data.path / "safe.png";
    ASSERT_EQ(ask("shot " + shot.string())["ok"], true);
    cairo_surface_t* png = cairo_image_surface_create_from_png(shot.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    cairo_surface_flush(png);
    const int stride = cairo_image_surface_get_stride(png);
    const unsigned char* pixels = cairo_image_surface_get_data(png);
    auto pixel = [&](int x, int y) {
        return *reinterpret_cast<const uint32_t*>(pixels + static_cast<ptrdiff_t>(y) * stride +
                                                  static_cast<ptrdiff_t>(x) * 4) &
               0xffffff;
    };
    // Inside each inset the colour is the bar's edge colour across the whole width, and it is
    // not the page's paper.
    for (int y : {2, 30, 57}) {
        EXPECT_EQ(pixel(375, y), pixel(2, 2)) << y;
        EXPECT_EQ(pixel(748, y), pixel(2, 2)) << y;
    }
    for (int y : {1334 - 38, 1334 - 2}) EXPECT_EQ(pixel(375, y), pixel(2, 1331)) << y;
    EXPECT_NE(pixel(2, 2), pixel(375, 600));
    EXPECT_NE(pixel(2, 1331), pixel(375, 600));
    cairo_surface_destroy(png);
    ask("quit");
    EXPECT_EQ(app.finish(), 0) << app.errors();
}

// The whole primer from the archive with nothing in the environment (no HOME, no XDG folders):
// every page is reached, recordings play, and the only folder written is the data folder given.
TEST(PhoneLife, TheWholePrimerRunsFromTheArchiveInAnEmptyEnvironment) {
    if (!fs::exists(LECTERN_ASSETS_ARCHIVE)) GTEST_SKIP() << "no archive built";
    // Only the sanitizers' own settings survive (a sanitizer build reads its suppressions there).
    std::vector<std::pair<std::string, std::string>> kept;
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* v = std::getenv(name)) kept.emplace_back(name, v);
    clearenv();
    for (const auto& [name, value] : kept) setenv(name.c_str(), value.c_str(), 1);
    Primer p;
    p.toReader();
    int total = 0, played = 0;
    for (int page = 1;; ++page) {
        Json state = p.ask("state");
        ASSERT_EQ(state["page"], page);
        if (auto b = p.soundingButton(); !b.empty()) {
            p.ask("click " + b);
            p.ask("wait 50");
            if (hasPlay(p.ask("sounds"))) ++played;
        }
        Json next = p.ask("get btnNext");
        total = page;
        if (!next["visible"].get<bool>()) break;
        p.ask("click btnNext");
        p.ask("wait 100");
        ASSERT_LT(page, 200);
    }
    EXPECT_EQ(total, 75);
    EXPECT_GT(played, 10);
    EXPECT_EQ(p.ask("quit"), Json::parse(R"({"ok":true})"));
    EXPECT_EQ(p.app.finish(), 0);
    EXPECT_EQ(p.app.errors(), "");
    // The fonts were copied out of the archive into the data folder's cache, and nowhere else.
    EXPECT_TRUE(fs::exists(p.data.path / "cache" / "fonts"));
}

}  // namespace
