#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "LecternProcess.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

std::vector<std::string> windowArgs(const fs::path& data) {
    return {"SDL_VIDEODRIVER=dummy",
            "SDL_AUDIODRIVER=dummy",
            LECTERN_EXE,
            "--script",
            "-",
            "--assets",
            LECTERN_FIXTURE_DIR,
            "--data-dir",
            data.string(),
            "--seed",
            "1"};
}

// Two windows on one data folder would each save over the other's bookmarks: the second start
// says the book is open and ends at once, without an error. The headless program, which tests
// run many at a time, is not kept out.
TEST(SingleCopy, ASecondWindowOnTheSameFolderEndsSayingTheBookIsOpen) {
    if (!LECTERN_WINDOW_MODULE) GTEST_SKIP() << "no window module";
    const fs::path data =
        fs::temp_directory_path() / ("lectern-single-" + std::to_string(getpid()));
    fs::remove_all(data);
    cli::LecternProcess first(windowArgs(data), "/usr/bin/env");
    ASSERT_TRUE(Json::parse(first.ask("state"), nullptr, false).is_object()) << first.errors();

    const auto started = std::chrono::steady_clock::now();
    cli::Outcome second = cli::runLectern(windowArgs(data), "state\nquit\n", "/usr/bin/env");
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(second.code, 0) << second.errors;
    EXPECT_TRUE(second.lines.empty()) << second.lines.front();
    EXPECT_NE(second.errors.find("already open"), std::string::npos) << second.errors;
    EXPECT_EQ(std::count(second.errors.begin(), second.errors.end(), '\n'), 1) << second.errors;
    EXPECT_LT(took, std::chrono::seconds(5));

    cli::Outcome headless = cli::runLectern({"--headless", "--script", "-", "--assets",
                                             LECTERN_FIXTURE_DIR, "--data-dir", data.string()},
                                            "state\nquit\n");
    EXPECT_EQ(headless.code, 0) << headless.errors;
    EXPECT_EQ(headless.lines.size(), 2u) << headless.errors;

    // Once the first has gone, the book opens again.
    first.ask("quit");
    EXPECT_EQ(first.finish(), 0) << first.errors();
    cli::Outcome third = cli::runLectern(windowArgs(data), "state\nquit\n", "/usr/bin/env");
    EXPECT_EQ(third.code, 0) << third.errors;
    ASSERT_EQ(third.lines.size(), 2u) << third.errors;
    EXPECT_TRUE(Json::parse(third.lines[0], nullptr, false).is_object());
    fs::remove_all(data);
}

}  // namespace
