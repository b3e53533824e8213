// One displayed frame of a large tree with nothing to do: every clip stands stopped on its only
// frame, so the frame must cost next to nothing and must not draw.
#include <benchmark/benchmark.h>

#include <string>

#include "runtime/Library.h"
#include "runtime/Stage.h"

namespace {

// A root holding `groups` clips of `perGroup` leaf clips each (groups * (perGroup + 1) clips).
std::string treeJson(int groups, int perGroup) {
    std::string leaves, outer;
    for (int i = 0; i < perGroup; ++i)
        leaves += std::string(i ? "," : "") + R"({"name": "leaf)" + std::to_string(i) +
                  R"(", "symbol": "Leaf", "x": )" + std::to_string(i * 3) + "}";
    for (int i = 0; i < groups; ++i)
        outer += std::string(i ? "," : "") + R"({"name": "group)" + std::to_string(i) +
                 R"(", "symbol": "Group", "y": )" + std::to_string(i * 20) + "}";
    return R"({"root": "Root", "symbols": {
        "Leaf": {"kind": "clip", "actions": {"1": ["stop"]}, "children": [
            {"symbol": "Dot"}]},
        "Dot": {"kind": "shape", "items": [{"type": "rect", "x": 0, "y": 0, "w": 2, "h": 2, "fill": "#333"}]},
        "Group": {"kind": "clip", "actions": {"1": ["stop"]}, "children": [)" +
           leaves + R"(]},
        "Root": {"kind": "clip", "actions": {"1": ["stop"]}, "children": [)" +
           outer + "]}}}";
}

void BM_IdleTreeFrame(benchmark::State& state) {
    rt::Registry registry;
    auto library = rt::Library::parse(treeJson(20, 24), ".", &registry, "bench", false);
    rt::Stage stage(750, 1334);
    int draws = 0;
    stage.onDraw = [&] { ++draws; };
    stage.setRoot(library->instantiateClip("Root"));
    // The first frame after building the tree draws it; after that nothing changes.
    stage.advanceTime(stage.frameMs());
    stage.displayFrame();
    draws = 0;
    double t = stage.frameMs();
    for (auto _ : state) {
        t += stage.frameMs();
        stage.advanceTime(t);
        stage.displayFrame();
    }
    state.counters["clips"] = 20 * 25;
    state.counters["draws"] = draws;
    if (draws != 0) state.SkipWithError("an idle frame drew the tree");
}
BENCHMARK(BM_IdleTreeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
