// What a recording costs while it plays with nothing on screen changing: the frames a looping
// recording makes the headless host draw (the stage's draw callback), and the time those frames
// take. The window's CPU over the same loop is BM_LoopCpu in bench_host_process.
#include <benchmark/benchmark.h>

#include <regex>

#include "app/timeline/TapPanel.h"
#include "bench_reader.h"
#include "runtime/Button.h"

namespace {

// A visible panel button (btn and a number) of the page shown, or null.
rt::Node* panelButton(rt::Node& node) {
    static const std::regex name("btn[0-9]+");
    for (const auto& child : node.children()) {
        if (!child->visible()) continue;
        if (child->kind() == rt::NodeKind::Button && std::regex_match(child->name(), name) &&
            dynamic_cast<app::TapPanel*>(node.parent()))
            return child.get();
        if (rt::Node* found = panelButton(*child)) return found;
    }
    return nullptr;
}

// Frames while a tapped recording loops: `draws` counts the frames that redrew the display.
void BM_LoopingRecordingFrames(benchmark::State& state) {
    bench::HeadlessReader reader;
    rt::Node* button = nullptr;
    for (int k = 2; k <= reader.content()->totalFrames() && !button; ++k) {
        reader.page(k);
        button = panelButton(*reader.content());
    }
    if (!button) {
        state.SkipWithError("no page with a tap-to-play button");
        return;
    }
    reader.runner->session().sound.looping = true;
    rt::Rect b = button->stageBounds();
    reader.host->pointerDown(b.x + b.w / 2, b.y + b.h / 2);
    reader.host->pointerUp(b.x + b.w / 2, b.y + b.h / 2);
    reader.host->frames(30);  // the tap's own changes settle
    rt::Stage& stage = reader.runner->stage();
    uint64_t draws = 0, frames = 0;
    stage.onDraw = [&] { ++draws; };
    for (auto _ : state) {
        reader.host->frames(1);
        ++frames;
    }
    stage.onDraw = nullptr;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["draws"] = static_cast<double>(draws);
    state.SetLabel(reader.host->audio().playing().empty() ? "nothing playing" : "looping");
}
BENCHMARK(BM_LoopingRecordingFrames)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
