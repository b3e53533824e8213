// What one bookmark toggle costs with its save to disk: the flag store alone (set a flag, write
// the whole list in one synced transaction), and a tap on the marker of the bookmark control
// (the flag, the marker, the save and the rebuilt list). The store lives in a folder on the
// same disk as the system's temporary folder; LECTERN_BENCH_DIR picks another.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/BookmarkStore.h"
#include "app/Session.h"
#include "main/AppRunner.h"
#include "platform/Services.h"
#include "platform/common/SqliteStoreService.h"
#include "platform/headless/HeadlessHost.h"
#include "runtime/Stage.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = fs::path(__FILE__).parent_path().parent_path();

fs::path freshDir(const char* what) {
    const char* base = std::getenv("LECTERN_BENCH_DIR");
    fs::path dir = fs::path(base && *base ? base : fs::temp_directory_path().string()) /
                   ("lectern-bench-" + std::string(what) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void BM_ToggleAndSave(benchmark::State& state) {
    fs::path dir = freshDir("store");
    {
        platform::SqliteStoreService service(dir.string(), nullptr);
        platform::Services services;
        services.store = &service;
        app::Session session(services);
        app::BookmarkStore& store = session.bookmarks;
        store.setUpFlags(75, "tarsilo_ar_en");
        int page = 1;
        for (auto _ : state) {
            store.setFlag(page, !store.flag(page));
            if (!store.saveToDisk()) state.SkipWithError("the save failed");
            page = page % 75 + 1;
        }
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_ToggleAndSave)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_MarkerTap(benchmark::State& state) {
    fs::path dir = freshDir("tap");
    {
        lectern::AppRunner runner((kSource / "tests/app/fixtures/bookmarks").string());
        platform::HeadlessConfig config;
        config.dataDir = dir.string();
        platform::HeadlessHost host(config, platform::HeadlessAudio::durationsOf(runner.library()));
        host.attach(runner.stage());
        runner.start(host.services());
        host.runPosted();
        host.frames(1);
        // The fixture's marker at (600, 40), 80 units across; it stands again 5 frames after a tap.
        for (auto _ : state) {
            host.pointerDown(640, 80);
            host.pointerUp(640, 80);
            state.PauseTiming();
            host.frames(7);
            state.ResumeTiming();
        }
        if (!runner.session().bookmarks.flags())
            state.SkipWithError("the bookmark control did not set up");
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_MarkerTap)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
