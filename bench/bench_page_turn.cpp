// The cost of a page turn in the reader (the goto, the new page's set-up, manageNP; no drawing),
// and of one displayed frame while the index list is being flung (with and without drawing).
// Runs on the real bundle when it is built, else on the shell's fixture bundle.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/Lectern.h"
#include "main/AppRunner.h"
#include "platform/headless/HeadlessHost.h"
#include "runtime/Clip.h"
#include "runtime/render/Renderer.h"

namespace {

std::string bundleDir() {
    std::string real = LECTERN_ASSETS_DIR;
    if (std::filesystem::exists(real + "/library.json")) return real;
    return (std::filesystem::path(__FILE__).parent_path().parent_path() /
            "tests/app/fixtures/shell/reader")
        .string();
}

// The app on the headless host, on its reader screen with the controls wired.
struct Reader {
    std::filesystem::path dataDir;
    std::unique_ptr<lectern::AppRunner> runner;
    std::unique_ptr<platform::HeadlessHost> host;

    Reader() {
        dataDir = std::filesystem::temp_directory_path() / "lectern-bench-page-turn";
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        std::string dir = bundleDir();
        platform::HeadlessConfig config;
        config.seed = 1;
        config.dataDir = dataDir.string();
        runner = std::make_unique<lectern::AppRunner>(dir);
        config.bundle = runner->library().bundlePtr();
        host = std::make_unique<platform::HeadlessHost>(
            config, platform::HeadlessAudio::durationsOf(runner->library()));
        host->attach(runner->stage());
        runner->start(host->services());
        host->runPosted();
        host->advance(500);
        lectern()->gotoAndStop("main");
        host->advance(800);
    }
    ~Reader() {
        runner.reset();
        host.reset();
        std::filesystem::remove_all(dataDir);
    }
    app::Lectern* lectern() const { return app::Lectern::getInstance(); }
    rt::Clip* content() const { return lectern()->child<rt::Clip>("mcCon"); }
};

void BM_PageTurn(benchmark::State& state) {
    Reader reader;
    rt::Clip* con = reader.content();
    int total = con->totalFrames();
    int page = 2;
    for (auto _ : state) {
        page = page >= total ? 2 : page + 1;
        con->gotoAndStop(page);
        reader.lectern()->manageNP();
        benchmark::DoNotOptimize(con->currentFrame());
    }
    state.counters["pages"] = total;
}
BENCHMARK(BM_PageTurn)->Unit(benchmark::kMicrosecond);

// A turn back to the index: the largest page to set up (the list, its buttons, the scroller).
void BM_TurnToIndex(benchmark::State& state) {
    Reader reader;
    rt::Clip* con = reader.content();
    for (auto _ : state) {
        con->gotoAndStop(2);
        con->gotoAndStop(1);
        reader.lectern()->manageNP();
        benchmark::DoNotOptimize(con->currentFrame());
    }
}
BENCHMARK(BM_TurnToIndex)->Unit(benchmark::kMicrosecond);

void flingFrames(benchmark::State& state, bool draw) {
    Reader reader;
    reader.host->advance(100);  // the list's scroller is set 50 ms after the index shows
    platform::HeadlessHost& host = *reader.host;
    int framesLeft = 0;
    double step = -120;
    for (auto _ : state) {
        if (framesLeft == 0) {
            state.PauseTiming();
            // A quick flick, up and down in turn; the list is thrown and settles over the next
            // frames.
            double y0 = step < 0 ? 1100 : 300;
            host.pointerDown(100, y0);
            for (int i = 1; i <= 4; ++i) {
                host.frames(1);
                host.pointerMove(100, y0 + step * i);
            }
            host.pointerUp(100, y0 + step * 4);
            step = -step;
            framesLeft = 30;
            state.ResumeTiming();
        }
        host.frames(1);
        if (draw) {
            rt::Image image = rt::render::renderStage(reader.runner->stage());
            benchmark::DoNotOptimize(image.pixels.data());
        }
        --framesLeft;
    }
}

void BM_IndexFlingFrame(benchmark::State& state) { flingFrames(state, false); }
void BM_IndexFlingFrameDrawn(benchmark::State& state) { flingFrames(state, true); }
BENCHMARK(BM_IndexFlingFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IndexFlingFrameDrawn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
