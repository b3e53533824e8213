// Tap-to-sound latency through the app's own path on the desktop host: from the pointer's
// release on a panel button (the click, the panel's handler, stopAllSound, the reel's goto and
// its frame sound) to the first non-silent sample the mixer mixes. Compare with the host's own
// figure, BM_MixerLatency in bench_host. Runs on the real bundle when it is built, else on the
// sound lessons' fixture reader.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench_tap_app.h"
#include "platform/sdl/SdlLatencyProbe.h"

namespace {

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(std::lround(p * static_cast<double>(v.size() - 1)))];
}

void BM_TapToSound(benchmark::State& state) {
    std::string error;
    bench::DesktopReader reader(error);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    rt::Node* button = nullptr;
    for (int k = 1; k <= reader.content()->totalFrames() && !button; ++k) {
        reader.page(k);
        button = reader.soundingNode();
    }
    if (!button) {
        state.SkipWithError("no page with a sounding button");
        return;
    }
    reader.tap(*button);  // the first play decodes the recording; the figure is for later taps
    platform::sdl::SdlLatencyProbe probe;
    std::vector<double> samples;
    for (auto _ : state) {
        reader.lectern()->stopAllSound();
        uint64_t mixed = probe.buffersMixed();
        while (probe.buffersMixed() < mixed + 2 || probe.lastBufferAudible()) SDL_Delay(1);
        // Releases do not line up with the mixer's passes; neither should the measurement.
        SDL_Delay(static_cast<Uint32>(samples.size() % 11));
        reader.down(*button);
        probe.arm();
        reader.up(*button);
        auto ms = probe.wait(1000);
        if (!ms) {
            state.SkipWithError("the tap produced no sound");
            return;
        }
        samples.push_back(*ms);
        state.SetIterationTime(*ms / 1000.0);
    }
    state.SetLabel(bench::usingRealBundle() ? "primer" : "fixture");
    state.counters["median_ms"] = percentile(samples, 0.5);
    state.counters["p95_ms"] = percentile(samples, 0.95);
    state.counters["max_ms"] = percentile(samples, 1.0);
}
BENCHMARK(BM_TapToSound)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

// The first tap on each page's first sounding item (a recording never played before), made
// 300 ms after the page is turned to, as a reader's finger would be: from the release to the
// first mixed sample. All pages in one pass; the counters are over the taps.
void BM_FirstTapOnEachPage(benchmark::State& state) {
    std::string error;
    bench::DesktopReader reader(error);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    platform::sdl::SdlLatencyProbe probe;
    std::vector<double> samples;
    for (auto _ : state) {
        double total = 0;
        for (int k = 1; k <= reader.content()->totalFrames(); ++k) {
            reader.lectern()->stopAllSound();
            reader.page(k);
            rt::Node* node = reader.soundingNode();
            if (!node) continue;
            reader.waitUntil(reader.host().now() + 300);
            uint64_t mixed = probe.buffersMixed();
            while (probe.buffersMixed() < mixed + 2 || probe.lastBufferAudible()) SDL_Delay(1);
            SDL_Delay(static_cast<Uint32>(samples.size() % 11));
            reader.down(*node);
            probe.arm();
            reader.up(*node);
            auto ms = probe.wait(1000);
            if (!ms) continue;  // a page whose first item starts no recording on release
            samples.push_back(*ms);
            total += *ms;
        }
        state.SetIterationTime(total / 1000.0);
    }
    state.SetLabel(bench::usingRealBundle() ? "primer" : "fixture");
    state.counters["taps"] = static_cast<double>(samples.size());
    state.counters["median_ms"] = percentile(samples, 0.5);
    state.counters["p95_ms"] = percentile(samples, 0.95);
    state.counters["max_ms"] = percentile(samples, 1.0);
}
BENCHMARK(BM_FirstTapOnEachPage)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
