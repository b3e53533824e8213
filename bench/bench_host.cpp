// The desktop host's own costs: how long the mixer takes from a play request to the first mixed
// non-silent sample (on the dummy driver, which paces its buffers like a device), and what one
// frame costs to draw at the window's pixel size.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <vector>

#include "app/Lectern.h"
#include "bench_turns.h"
#include "main/AppRunner.h"
#include "platform/common/Recorder.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlHost.h"
#include "platform/sdl/SdlLatencyProbe.h"
#include "platform/sdl/SdlPlatformServices.h"
#include "runtime/Clip.h"
#include "runtime/FolderSource.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = fs::path(__FILE__).parent_path().parent_path();

struct NoLog : platform::Log {
    void line(const std::string&) override {}
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(std::lround(p * static_cast<double>(v.size() - 1)))];
}

void BM_MixerLatency(benchmark::State& state) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::map<std::string, rt::SoundFile> sounds{
        {"tone", {"tests/fixtures/bundle/sounds/tone.opus", 500}}};
    NoLog log;
    platform::sdl::SdlAudio audio(sounds, std::make_shared<rt::FolderSource>(kSource.string()),
                                  log);
    if (!audio.open()) {
        state.SkipWithError("no audio output");
        return;
    }
    audio.play("tone");  // decoded on first use; the figure is for later taps
    audio.stopAll();
    platform::sdl::SdlLatencyProbe probe;
    std::vector<double> samples;
    for (auto _ : state) {
        audio.stopAll();
        uint64_t mixed = probe.buffersMixed();
        while (probe.buffersMixed() < mixed + 2 || probe.lastBufferAudible()) SDL_Delay(1);
        // Taps do not line up with the mixer's passes; neither should the measurement.
        SDL_Delay(static_cast<Uint32>(samples.size() % 11));
        probe.arm();
        audio.play("tone");
        auto ms = probe.wait(1000);
        if (!ms) {
            state.SkipWithError("the mixer produced no sound");
            return;
        }
        samples.push_back(*ms);
        state.SetIterationTime(*ms / 1000.0);
    }
    state.counters["median_ms"] = percentile(samples, 0.5);
    state.counters["p95_ms"] = percentile(samples, 0.95);
    state.counters["max_ms"] = percentile(samples, 1.0);
}
BENCHMARK(BM_MixerLatency)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

std::string bundleDir() {
    if (fs::exists(fs::path(LECTERN_ASSETS_DIR) / "library.json")) return LECTERN_ASSETS_DIR;
    return (kSource / "tests/e2e/bundle").string();
}

// The app in a real window of the benchmark's size (its two arguments, points), its first
// frame shown.
struct WindowApp {
    std::unique_ptr<lectern::AppRunner> runner;
    std::unique_ptr<platform::sdl::SdlHost> host;
    bool open(benchmark::State& state, const std::string& dir) {
        try {
            runner = std::make_unique<lectern::AppRunner>(dir);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return false;
        }
        platform::sdl::SdlHostConfig config;
        config.dataDir = (fs::temp_directory_path() / "bench_host_store").string();
        config.platformServices = platform::sdl::makePlatformServices;
        host = std::make_unique<platform::sdl::SdlHost>(config, runner->library());
        std::string error;
        if (!host->open(error)) {
            state.SkipWithError(error.c_str());
            return false;
        }
        host->attach(runner->stage());
        runner->start(host->services());
        host->showFirstFrame();
        SDL_SetWindowSize(host->window().handle(), static_cast<int>(state.range(0)),
                          static_cast<int>(state.range(1)));
        return true;
    }
    ~WindowApp() {
        runner.reset();
        host.reset();
    }
};

// One full repaint of the window at its pixel size: the letterboxed design area drawn by cairo,
// uploaded and presented. The window's size is the benchmark's argument (points, 1:1 pixels on
// these screens).
void BM_FrameDraw(benchmark::State& state) {
    WindowApp app;
    if (!app.open(state, bundleDir())) return;
    auto& host = app.host;
    host->window().draw();
    for (auto _ : state) host->window().draw();
    state.counters["pixels"] = host->window().pixelWidth() * host->window().pixelHeight();
}
BENCHMARK(BM_FrameDraw)
    ->Args({450, 800})
    ->Args({750, 1334})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMillisecond);

// Every page turn of the book in the real window, the window's size the arguments (under Xvfb
// on a 1600 x 2800 screen, 1500 x 2668 is the design area at scale 2): the goto, the page's
// set-up and its first displayed frame, drawn, uploaded and presented. Wall-clock time, since a
// software GL composes and presents on threads of its own. Each iteration turns through the
// book and back; the worst page's median and the 95th percentile are reported beside the frame
// floor F of the window's pixels measured in this process.
void BM_WindowPageTurn(benchmark::State& state) {
    if (!fs::exists(fs::path(LECTERN_ASSETS_DIR) / "library.json")) {
        state.SkipWithError("the primer's bundle is not built");
        return;
    }
    WindowApp app;
    if (!app.open(state, LECTERN_ASSETS_DIR)) return;
    auto& host = app.host;
    auto& runner = app.runner;
    host->runUntil([&] { return host->now() >= 500; }, 500);
    app::Lectern* lectern = runner->session().getInstance();
    lectern->gotoAndStop("main");
    host->runUntil([&] { return host->now() >= 1300; }, 1300);
    auto* con = lectern->child<rt::Clip>("mcCon");
    rt::Stage& stage = runner->stage();
    const int pw = host->window().pixelWidth(), ph = host->window().pixelHeight();
    const double floorMs = bench::frameFloorMs(pw, ph);
    const std::vector<int> route = bench::bookRoute(con->totalFrames());
    bench::TurnTimes turns;
    for (auto _ : state) {
        double round = 0;
        for (int page : route) {
            SDL_PumpEvents();
            double t0 = bench::wallMs();
            con->gotoAndStop(page);
            lectern->refreshPage();
            host->runPosted();
            stage.displayFrame();
            double ms = bench::wallMs() - t0;
            turns.add(page, ms);
            round += ms;
        }
        state.SetIterationTime(round / 1000);
    }
    bench::reportTurns(state, turns, floorMs);
    state.counters["pixels"] = pw * ph;
}
BENCHMARK(BM_WindowPageTurn)
    ->Args({1500, 2668})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
