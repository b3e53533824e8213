#pragma once
// The yardsticks of the drawing benchmarks: the frame floor F (the cost of touching one frame
// once, measured in the same process, so a figure is read against this machine as it is now),
// and the worst and the 95th percentile of a set of timed turns rather than their mean.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace bench {

// The calling thread's CPU time, in milliseconds: what a turn costs the UI thread, whatever else
// the shared machine runs meanwhile.
inline double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

inline double medianOf(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Wall-clock milliseconds, for what other threads do on the turn's behalf (a software GL's own
// threads composing and presenting the window).
inline double wallMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// F: a memset and a memcpy of one frame of w x h 32-bit pixels, the median of 21 runs, in the
// thread's CPU time as the turns are.
inline double frameFloorMs(int w, int h) {
    size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    std::vector<unsigned char> a(bytes, 1), b(bytes, 2);
    std::vector<double> runs;
    for (int k = 0; k < 21; ++k) {
        double t0 = threadMs();
        std::memset(a.data(), k, bytes);
        std::memcpy(b.data(), a.data(), bytes);
        double ms = threadMs() - t0;
        volatile unsigned char keep = b[bytes / 2];
        (void)keep;
        runs.push_back(ms);
    }
    return medianOf(runs);
}

// Timed turns by the page turned to. The worst is the worst page's median over its runs, so one
// hiccup of a shared machine does not decide it; the 95th percentile is over every turn.
class TurnTimes {
  public:
    void add(int page, double ms) {
        _byPage[page].push_back(ms);
        _all.push_back(ms);
    }
    size_t turns() const { return _all.size(); }
    double worst(int* page = nullptr) const {
        double w = 0;
        for (const auto& [p, runs] : _byPage) {
            double m = medianOf(runs);
            if (m > w) {
                w = m;
                if (page) *page = p;
            }
        }
        return w;
    }
    double p95() const {
        if (_all.empty()) return 0;
        std::vector<double> v = _all;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, static_cast<size_t>(0.95 * static_cast<double>(v.size())))];
    }
    double median() const { return medianOf(_all); }

  private:
    std::map<int, std::vector<double>> _byPage;
    std::vector<double> _all;
};

// The turns' worst page, 95th percentile and median beside the frame floor, as the state's
// counters.
inline void reportTurns(benchmark::State& state, const TurnTimes& turns, double floorMs) {
    int worstPage = 0;
    double worst = turns.worst(&worstPage);
    state.counters["F_ms"] = floorMs;
    state.counters["worst_ms"] = worst;
    state.counters["worst_page"] = worstPage;
    state.counters["worst_F"] = worst / floorMs;
    state.counters["p95_ms"] = turns.p95();
    state.counters["p95_F"] = turns.p95() / floorMs;
    state.counters["median_ms"] = turns.median();
    state.counters["turns"] = static_cast<double>(turns.turns());
}

// Every page of a book of `total` frames from 2 to the last and back: each page turned to from
// both sides.
inline std::vector<int> bookRoute(int total) {
    std::vector<int> route;
    for (int p = 3; p <= total; ++p) route.push_back(p);
    for (int p = total - 1; p >= 2; --p) route.push_back(p);
    return route;
}

}  // namespace bench
