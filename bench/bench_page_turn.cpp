// The cost of a page turn in the reader (the goto, the new page's set-up, the page refresh; no
// drawing; and with its first frame drawn, against the frame floor), and of one displayed frame
// while the index list is being flung (with and without drawing). Runs on the real bundle when it
// is built, else on the shell's fixture bundle.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <vector>

#include "bench_reader.h"
#include "bench_turns.h"
#include "runtime/render/RenderContext.h"
#include "runtime/render/Renderer.h"

namespace {

using Reader = bench::HeadlessReader;

void BM_PageTurn(benchmark::State& state) {
    Reader reader;
    rt::Clip* con = reader.content();
    int total = con->totalFrames();
    int page = 2;
    for (auto _ : state) {
        page = page >= total ? 2 : page + 1;
        con->gotoAndStop(page);
        reader.lectern()->refreshPage();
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
        reader.lectern()->refreshPage();
        benchmark::DoNotOptimize(con->currentFrame());
    }
}
BENCHMARK(BM_TurnToIndex)->Unit(benchmark::kMicrosecond);

// A page turn as a phone shows it: the goto and the new page's set-up, its first displayed
// frame, and that frame drawn whole at the argument's scale (pixels per design unit); then the
// same page drawn whole once more, as a resize or an expose would. One iteration turns through
// the whole book and back; five of them give each page five runs. Reported: the worst page's
// median and the 95th percentile over all turns, each beside the frame floor F of the same size
// measured in this process, and the pixel work of a turn in frames. Times are the UI thread's
// CPU time. With `back`, the route is each page, the next one and back, and only the turns back
// (to a page seen two turns before) are timed.
void pageTurns(benchmark::State& state, bool back) {
    Reader reader;
    rt::Clip* con = reader.content();
    rt::Stage& stage = reader.runner->stage();
    const rt::render::PixelCounts& pixels = reader.runner->renderContext().pixels();
    double scale = static_cast<double>(state.range(0));
    int w = static_cast<int>(stage.width() * scale), h = static_cast<int>(stage.height() * scale);
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    auto drawWhole = [&] {
        cairo_t* cr = cairo_create(target);
        cairo_scale(cr, scale, scale);
        rt::render::drawStage(cr, stage, reader.runner->library().background());
        cairo_destroy(cr);
        cairo_surface_flush(target);
    };
    const double floorMs = bench::frameFloorMs(w, h);
    std::vector<int> route = bench::bookRoute(con->totalFrames());
    if (back) {
        route.clear();
        for (int p = 2; p < con->totalFrames(); ++p) route.insert(route.end(), {p + 1, p});
    }
    bench::TurnTimes turns, redraws;
    uint64_t work = 0;
    for (auto _ : state) {
        double round = bench::threadMs();
        for (size_t k = 0; k < route.size(); ++k) {
            const int page = route[k];
            const bool timed = !back || k % 2 == 1;
            uint64_t before = pixels.rasterised() + pixels.copied();
            double t0 = bench::threadMs();
            con->gotoAndStop(page);
            reader.lectern()->refreshPage();
            reader.host->frames(1);
            drawWhole();
            if (!timed) continue;
            turns.add(page, bench::threadMs() - t0);
            work += pixels.rasterised() + pixels.copied() - before;
            t0 = bench::threadMs();
            drawWhole();
            redraws.add(page, bench::threadMs() - t0);
        }
        state.SetIterationTime((bench::threadMs() - round) / 1000);
        benchmark::ClobberMemory();
    }
    cairo_surface_destroy(target);
    bench::reportTurns(state, turns, floorMs);
    state.counters["redraw_worst_F"] = redraws.worst() / floorMs;
    state.counters["frames_of_work"] =
        static_cast<double>(work) / static_cast<double>(turns.turns()) / (w * 1.0 * h);
}
void BM_PageTurnFirstFrame(benchmark::State& state) { pageTurns(state, false); }
void BM_PageTurnBack(benchmark::State& state) { pageTurns(state, true); }
BENCHMARK(BM_PageTurnBack)->Arg(2)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageTurnFirstFrame)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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
