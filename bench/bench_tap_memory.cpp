// Peak memory of the whole process after one recording has been started on every page that
// has one (a panel button or a drill tile tapped, a few frames played), on the desktop host.
// Runs on the real bundle when it is built, else on the sound lessons' fixture reader.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "bench_tap_app.h"

namespace {

// The process's high-water mark of resident memory, in MB.
double peakResidentMb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kb = 0;
            status >> kb;
            return kb / 1024;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

void BM_PeakAfterEveryPage(benchmark::State& state) {
    std::string error;
    bench::DesktopReader reader(error);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    int played = 0;
    int pages = reader.content()->totalFrames();
    for (auto _ : state) {
        for (int k = 1; k <= pages; ++k) {
            reader.page(k);
            if (rt::Node* node = reader.soundingNode()) {
                reader.tap(*node);
                ++played;
                reader.waitUntil(reader.host().now() + 100);
            }
        }
    }
    state.SetLabel(bench::usingRealBundle() ? "primer" : "fixture");
    state.counters["pages"] = pages;
    state.counters["pages_played"] = played;
    state.counters["peak_MB"] = peakResidentMb();
}
BENCHMARK(BM_PeakAfterEveryPage)->Iterations(1)->Unit(benchmark::kMillisecond);

// Peak memory after every recording of the bundle has been started once (through the host's
// sound service, a few milliseconds apart), on the desktop host. Run it in a process of its own
// (--benchmark_filter), beside BM_PeakAfterEveryPage in another: the peak is the process's.
void BM_PeakAfterEveryRecording(benchmark::State& state) {
    std::string error;
    bench::DesktopReader reader(error);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    int played = 0;
    for (auto _ : state) {
        for (const auto& [id, file] : reader.host().library().sounds()) {
            reader.host().audio().stopAll();
            reader.host().audio().play(id);
            ++played;
            reader.waitUntil(reader.host().now() + 2);
        }
        reader.host().audio().stopAll();
    }
    state.SetLabel(bench::usingRealBundle() ? "primer" : "fixture");
    state.counters["recordings"] = played;
    state.counters["peak_MB"] = peakResidentMb();
}
BENCHMARK(BM_PeakAfterEveryRecording)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
