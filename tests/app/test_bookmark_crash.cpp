#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "app/BookmarkStore.h"
#include "app/Session.h"
#include "platform/Services.h"
#include "platform/common/SqliteStoreService.h"

// A child process toggles bookmarks and reports each save once it has returned; it is killed
// with SIGKILL at a random moment. Afterwards the store must open cleanly and hold exactly the
// last reported state or the one whose save was in flight. LECTERN_CRASH_RUNS sets the number of
// runs (50 by default), LECTERN_CRASH_SEED the random source.

namespace fs = std::filesystem;
using app::BookmarkStore;

namespace {

constexpr int kPages = 75;
constexpr const char* kStoreName = "tarsilo_ar_en";

// The page that save number `step` (from 1) toggles.
int pageOf(int step) { return (step * 7) % kPages + 1; }

// Replays the toggles from an all-false list: stateAfter(2) has pages 8 and 15 set. As 7 and 75
// share no factor, 75 saves in a row toggle 75 different pages, and neighbouring states differ in
// one flag.
std::vector<bool> stateAfter(int step) {
    std::vector<bool> flags(kPages + 1, false);
    for (int s = 1; s <= step; ++s) flags[pageOf(s)] = !flags[pageOf(s)];
    return flags;
}

struct Lines : platform::Log {
    std::vector<std::string> lines;
    void line(const std::string& text) override { lines.push_back(text); }
};

[[noreturn]] void toggleForever(const std::string& dir, int report) {
    platform::SqliteStoreService service(dir, nullptr);
    platform::Services services;
    services.store = &service;
    app::Session session(services);
    BookmarkStore& store = session.bookmarks;
    store.setUpFlags(kPages, kStoreName);
    for (int step = 0; step < 1000000; ++step) {
        if (step > 0) {
            store.setFlag(pageOf(step), !store.flag(pageOf(step)));
            store.saveToDisk();
        }
        if (::write(report, &step, sizeof step) != sizeof step) break;
    }
    ::_exit(0);
}

// Unset or empty gives the fallback; text that is not a number gives 0.
int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

TEST(BookmarkCrash, KilledWhileSavingKeepsTheLastReportedStateOrTheOneInFlight) {
    int runs = envInt("LECTERN_CRASH_RUNS", 50);
    unsigned seed = static_cast<unsigned>(envInt("LECTERN_CRASH_SEED", std::random_device{}()));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> killAfterUs(0, 40000);
    fs::path root = fs::temp_directory_path() / ("lectern-crash-" + std::to_string(::getpid()));

    int lost = 0, corrupt = 0, inFlight = 0, totalSaves = 0;
    for (int run = 0; run < runs; ++run) {
        fs::path dir = root / std::to_string(run);
        fs::remove_all(dir);
        fs::create_directories(dir);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            toggleForever(dir.string(), fds[1]);
        }
        ::close(fds[1]);
        int last = -1, step;
        // Most kills are timed from the store's opening, so that a loaded machine, slow to start
        // the child, still has it saving when the kill comes; every fourth from the fork, which
        // can land inside the first opening.
        if (run % 4 != 0 && ::read(fds[0], &step, sizeof step) == sizeof step) last = step;
        std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        while (::read(fds[0], &step, sizeof step) == sizeof step) last = step;
        ::close(fds[0]);
        totalSaves += std::max(last, 0);

        Lines log;
        platform::SqliteStoreService service(dir.string(), &log);
        auto value = service.open(kStoreName)->get(BookmarkStore::kKey);
        auto flags = value ? BookmarkStore::decode(*value) : std::nullopt;
        bool unreadable = !log.lines.empty() || (value && !flags);
        if (unreadable) {
            ++corrupt;
            ADD_FAILURE() << "run " << run << ": " << (log.lines.empty() ? *value : log.lines[0]);
        } else if (last < 0 ? (flags && *flags != stateAfter(0))
                            : !(flags &&
                                (*flags == stateAfter(last) || *flags == stateAfter(last + 1)))) {
            ++lost;
            ADD_FAILURE() << "run " << run << ": the store does not hold save " << last << " or "
                          << last + 1;
        } else if (last >= 0 && *flags != stateAfter(last)) {
            ++inFlight;
        }
    }
    fs::remove_all(root);
    EXPECT_GT(totalSaves, 0) << "the child never got to save";
    std::printf("crash runs %d, lost %d, corrupt %d, in flight kept %d, saves %d, seed %u\n", runs,
                lost, corrupt, inFlight, totalSaves, seed);
    RecordProperty("runs", runs);
    RecordProperty("lost", lost);
    RecordProperty("corrupt", corrupt);
}

}  // namespace
