/*
 * Checks how a window's position and size are written as JSON and read back, kept in a file,
 * chosen for a first start and moved onto the displays present. Most checks are tables whose
 * results are compared as text through show, so a failure prints the numbers.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/WindowPlace.h"

using platform::sdl::WindowPlace;

namespace {

// Takes an optional so that plain places and parse results go through the same function.
std::string show(const std::optional<WindowPlace>& p) {
    if (!p) return "none";
    return std::to_string(p->x) + "," + std::to_string(p->y) + " " + std::to_string(p->width) +
           "x" + std::to_string(p->height);
}

TEST(WindowPlace, ReadsWhatItWritesAndNothingBroken) {
    // Keys may come in any order and unknown ones are ignored, but all four numbers must be there
    // and whole. Positions may be negative, sizes must be above zero, and numbers far out of
    // range, such as 99999999999 or 1e999, give no place at all.
    struct Case {
        const char* text;
        std::optional<WindowPlace> place;
    } cases[] = {
        {R"({"x":40,"y":-20,"width":500,"height":900})", WindowPlace{40, -20, 500, 900}},
        {R"({"height":900,"width":500,"y":0,"x":0,"maximised":true})", WindowPlace{0, 0, 500, 900}},
        {"", std::nullopt},
        {"not json", std::nullopt},
        {R"({"x":40,"y":20,"width":500)", std::nullopt},  // cut short
        {R"([40,20,500,900])", std::nullopt},
        {R"({"x":40,"y":20,"width":500})", std::nullopt},
        {R"({"x":40,"y":20,"width":"500","height":900})", std::nullopt},
        {R"({"x":40,"y":20,"width":500.5,"height":900})", std::nullopt},
        {R"({"x":40,"y":20,"width":0,"height":900})", std::nullopt},
        {R"({"x":40,"y":20,"width":-500,"height":900})", std::nullopt},
        {R"({"x":40,"y":20,"width":500,"height":99999999999})", std::nullopt},
        {R"({"x":-200000,"y":20,"width":500,"height":900})", std::nullopt},
        {R"({"x":40,"y":20,"width":500,"height":1e999})", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(show(WindowPlace::parse(c.text)), show(c.place)) << c.text;
    }
    WindowPlace kept{-300, 25, 640, 1100};
    EXPECT_EQ(WindowPlace::parse(kept.format()), kept);
}

TEST(WindowPlace, IsKeptInItsFileWholeAndABrokenFileIsNone) {
    namespace fs = std::filesystem;
    // The process id keeps runs at the same time apart; the folder is removed first in case an
    // earlier run left one.
    fs::path dir = fs::temp_directory_path() / ("lectern-place-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::string file = (dir / "data" / "window.json").string();
    EXPECT_EQ(WindowPlace::read(file), std::nullopt);  // nothing kept yet
    WindowPlace kept{12, 34, 560, 990};
    ASSERT_TRUE(kept.write(file));  // its folder made on the way
    EXPECT_EQ(WindowPlace::read(file), kept);
    EXPECT_FALSE(fs::exists(file + ".new"));
    // One text is cut short and one is control bytes. The last begins with a complete place but
    // has 5000 spaces after it, and is refused all the same.
    for (const std::string& broken :
         {std::string(R"({"x":12,"y":34,"width":5)"), std::string{'\0', '\1', '\2'},
          R"({"x":12,"y":34,"width":560,"height":990})" + std::string(5000, ' ')}) {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before read opens it.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << broken;
        EXPECT_EQ(WindowPlace::read(file), std::nullopt) << broken.substr(0, 40);
    }
    fs::remove_all(dir);
}

TEST(WindowPlace, TheFirstWindowIsTheLargestOfTheDesignsShapeWithRoomLeft) {
    // The expected window takes nine tenths of the side that limits it and is centred. For 1920 x
    // 1040, the height is 936, the width 936 * 750 / 1334 = 526, x is (1920 - 526) / 2 = 697 and y
    // is (1040 - 936) / 2 = 52.
    struct Case {
        WindowPlace usable;
        WindowPlace first;
    } cases[] = {
        {{0, 0, 1920, 1040}, {697, 52, 526, 936}},       // a full HD desktop with a panel
        {{0, 27, 1366, 741}, {495, 64, 375, 667}},       // a laptop, its panel at the top
        {{1920, 0, 1080, 1920}, {1974, 96, 972, 1728}},  // a second display, standing
        {{0, 0, 400, 2000}, {20, 680, 360, 640}},        // narrow: the width decides
        {{0, 0, 100, 100}, {0, 0, 100, 100}},            // smaller than any window: all of it
    };
    for (const Case& c : cases) {
        WindowPlace p = WindowPlace::first(c.usable, 750, 1334);
        EXPECT_EQ(show(p), show(c.first)) << show(c.usable);
    }
}

TEST(WindowPlace, AKeptPlaceIsBroughtOntoTheDisplaysThereAreNow) {
    const std::vector<WindowPlace> one{{0, 0, 1920, 1040}};
    const std::vector<WindowPlace> two{{0, 0, 1920, 1040}, {1920, 0, 1280, 1000}};
    // A place moves only as far as it must: 500 wide on a 1920 display, it ends at x = 1420.
    // Across two displays the larger share decides: from 1800 to 2400, 120 points lie on the first
    // and 480 on the second. Sizes are cut to the display and raised to at least 120, and with no
    // display the place stays as it is.
    struct Case {
        const char* what;
        WindowPlace kept;
        std::vector<WindowPlace> usable;
        WindowPlace fitted;
    } cases[] = {
        {"whole on the display", {100, 50, 500, 900}, one, {100, 50, 500, 900}},
        {"whole on the second display", {2000, 10, 600, 900}, two, {2000, 10, 600, 900}},
        {"partly off the right edge", {1700, 50, 500, 900}, one, {1420, 50, 500, 900}},
        {"above the top", {100, -300, 500, 900}, one, {100, 0, 500, 900}},
        {"on a display that is gone", {2000, 10, 600, 900}, one, {1320, 10, 600, 900}},
        {"far off every display", {-9000, -9000, 600, 900}, two, {0, 0, 600, 900}},
        {"taller than the screen is now", {100, 50, 700, 1300}, one, {100, 0, 700, 1040}},
        {"across two, mostly the second", {1800, 0, 600, 900}, two, {1920, 0, 600, 900}},
        {"smaller than a window can be", {10, 10, 50, 60}, one, {10, 10, 120, 120}},
        {"no display reported", {-9000, 5, 500, 900}, {}, {-9000, 5, 500, 900}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(show(c.kept.fitted(c.usable)), show(c.fitted)) << c.what;
    }
}

}  // namespace
