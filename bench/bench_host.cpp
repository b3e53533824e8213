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

#include "main/AppRunner.h"
#include "platform/common/Recorder.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlHost.h"
#include "platform/sdl/SdlLatencyProbe.h"
#include "platform/sdl/SdlPlatformServices.h"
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

// One full repaint of the window at its pixel size: the letterboxed design area drawn by cairo,
// uploaded and presented. The window's size is the benchmark's argument (points, 1:1 pixels on
// these screens).
void BM_FrameDraw(benchmark::State& state) {
    std::unique_ptr<lectern::AppRunner> runner;
    try {
        runner = std::make_unique<lectern::AppRunner>(bundleDir());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    platform::sdl::SdlHostConfig config;
    config.dataDir = (fs::temp_directory_path() / "bench_host_store").string();
    config.platformServices = platform::sdl::makePlatformServices;
    auto host = std::make_unique<platform::sdl::SdlHost>(config, runner->library());
    std::string error;
    if (!host->open(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    host->attach(runner->stage());
    runner->start(host->services());
    host->showFirstFrame();
    SDL_SetWindowSize(host->window().handle(), static_cast<int>(state.range(0)),
                      static_cast<int>(state.range(1)));
    host->window().draw();
    for (auto _ : state) host->window().draw();
    state.counters["pixels"] = host->window().pixelWidth() * host->window().pixelHeight();
    runner.reset();
    host.reset();
}
BENCHMARK(BM_FrameDraw)
    ->Args({450, 800})
    ->Args({750, 1334})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
