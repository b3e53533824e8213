#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "LecternProcess.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// The one child this test started: its pid, found by its parent.
pid_t onlyChild() {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string pid, name, state;
        pid_t parent = 0;
        if (stat >> pid >> name >> state >> parent && parent == getpid())
            return static_cast<pid_t>(std::stol(pid));
    }
    return -1;
}

// How often the thread `tid` of `pid` has gone to sleep of its own accord: each wait that
// sleeps and is woken counts one.
long voluntarySwitches(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                         "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
    return -1;
}

// An open book nobody touches keeps the window's thread asleep, even on SDL's dummy driver,
// whose own timed wait would poll every millisecond (as Android's and iOS's do).
TEST(Rest, AnOpenBookAtRestDoesNotWakeTheWindowsThread) {
    if (!LECTERN_WINDOW_MODULE) GTEST_SKIP() << "no window module";
    const fs::path data = fs::temp_directory_path() / ("lectern-rest-" + std::to_string(getpid()));
    fs::remove_all(data);
    cli::LecternProcess app(
        {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", LECTERN_EXE, "--script", "-", "--assets",
         LECTERN_FIXTURE_DIR, "--data-dir", data.string(), "--seed", "1"},
        "/usr/bin/env");
    ASSERT_TRUE(Json::parse(app.ask("state"), nullptr, false).is_object());
    app.ask("wait 600");  // past the start's animations
    const pid_t pid = onlyChild();
    ASSERT_GT(pid, 0);
    const long before = voluntarySwitches(pid);
    ASSERT_GE(before, 0);
    constexpr int kSeconds = 3;
    std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
    const long woke = voluntarySwitches(pid) - before;
    EXPECT_LE(woke, 2 * kSeconds) << woke << " wakeups in " << kSeconds << " s";
    // And it still answers at once when asked.
    EXPECT_TRUE(Json::parse(app.ask("state"), nullptr, false).is_object());
    app.ask("quit");
    EXPECT_EQ(app.finish(), 0) << app.errors();
    fs::remove_all(data);
}

}  // namespace
