// Start-up that should not grow with the book: the headless program from its start to its first
// answer (the app constructed, its first frame made), on the primer and on a book made four
// times as long from it (every symbol copied three times under new names, the reader's pages
// repeated with the copies). The whole-process figure, like a user's, is spawned afresh each
// iteration; the in-process figure is the library load, the fonts and the app's construction.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/Session.h"
#include "bench_reader.h"
#include "runtime/Library.h"
#include "tests/support/LibraryIndex.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

std::string self;

std::string copyName(const std::string& name, int k) {
    return k == 0 ? name : name + "_x" + std::to_string(k);
}

void renamePlacements(json& list, int k) {
    if (!list.is_array()) return;
    for (auto& p : list)
        if (p.contains("symbol")) p["symbol"] = copyName(p["symbol"].get<std::string>(), k);
}

// A bundle `times` as long as `dir`'s, in a folder of its own with copies of the recordings,
// fonts and pictures of the original (copies, not links: the bundle's path rule refuses a link
// that leads out of the bundle).
std::string longerBundle(const std::string& dir, int times) {
    if (times <= 1) return dir;
    fs::path out = fs::temp_directory_path() / ("lectern-bench-start-x" + std::to_string(times));
    fs::remove_all(out);
    fs::create_directories(out);
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename() != "library.json" &&
            entry.path().filename() != rt::kLibraryIndexFile)
            fs::copy(entry.path(), out / entry.path().filename(), fs::copy_options::recursive);
    std::ifstream in(fs::path(dir) / "library.json");
    json lib = json::parse(in);
    rt::Registry registry;
    app::Session session;
    app::registerBehaviours(registry, session);
    json& symbols = lib["symbols"];
    json copies = json::object();
    for (auto& [name, def] : symbols.items()) {
        for (int k = 1; k < times; ++k) {
            json c = def;
            for (const char* key : {"children", "up", "over", "down", "hit"})
                if (c.contains(key)) renamePlacements(c[key], k);
            if (registry.find(name)) c["class"] = name;
            copies[copyName(name, k)] = std::move(c);
        }
    }
    for (auto& [name, def] : copies.items()) symbols[name] = def;
    // The reader's pages: each placement of one page of the content clip is repeated on the
    // added pages with the copies.
    json& con = symbols["mcCon"];
    int frames = con.value("frames", 1);
    int pages = frames - 1;
    json extra = json::array();
    for (auto& p : con["children"]) {
        int from = p.value("from", 1), to = p.value("to", frames);
        if (from >= 2 && from == to) {
            for (int k = 1; k < times; ++k) {
                json c = p;
                c["symbol"] = copyName(p["symbol"].get<std::string>(), k);
                c["from"] = from + k * pages;
                c["to"] = to + k * pages;
                extra.push_back(std::move(c));
            }
        } else if (to == frames) {
            p["to"] = frames + (times - 1) * pages;
        }
    }
    for (auto& c : extra) con["children"].push_back(std::move(c));
    con["frames"] = frames + (times - 1) * pages;
    // With the index beside it that the content builder writes for the primer.
    auto [text, index] = lectern::testing::indexedLibrary(lib);
    std::ofstream(out / "library.json", std::ios::binary) << text;
    std::ofstream(out / rt::kLibraryIndexFile, std::ios::binary) << index;
    return out.string();
}

double runOnce(const std::string& assets) {
    std::string exe = (fs::path(self).parent_path().parent_path() / "lectern").string();
    std::string data = (fs::temp_directory_path() / "lectern-bench-start-data").string();
    std::vector<std::string> argv{exe,        "--headless", "--script",   "-",
                                  "--assets", assets,       "--data-dir", data};
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    auto start = Clock::now();
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    close(fromChild[1]);
    FILE* in = fdopen(toChild[1], "w");
    FILE* out = fdopen(fromChild[0], "r");
    std::fputs("wait 0\n", in);
    std::fflush(in);
    char line[4096];
    bool answered = std::fgets(line, sizeof line, out) != nullptr;
    double took = std::chrono::duration<double>(Clock::now() - start).count();
    std::fputs("quit\n", in);
    std::fclose(in);
    std::fclose(out);
    if (pid > 0) waitpid(pid, nullptr, 0);
    return answered && std::string(line).find("\"ok\":true") != std::string::npos ? took : -1;
}

// The headless program from spawn to its first answer; the argument is how many times the
// primer's length the book is.
void BM_HeadlessStartProcess(benchmark::State& state) {
    std::string assets = longerBundle(bench::readerBundleDir(), static_cast<int>(state.range(0)));
    for (auto _ : state) {
        double took = runOnce(assets);
        if (took < 0) {
            state.SkipWithError("lectern did not start");
            return;
        }
        state.SetIterationTime(took);
    }
    state.SetLabel(bench::readerOnRealBundle() ? "primer" : "fixture");
}
BENCHMARK(BM_HeadlessStartProcess)
    ->Arg(1)
    ->Arg(4)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// Inside one process: the library read and checked, and the app constructed on the headless
// host with its first frame.
void BM_LibraryLoad(benchmark::State& state) {
    std::string assets = longerBundle(bench::readerBundleDir(), static_cast<int>(state.range(0)));
    rt::Registry registry;
    app::Session session;
    app::registerBehaviours(registry, session);
    for (auto _ : state) {
        auto lib = rt::Library::load(assets, &registry);
        benchmark::DoNotOptimize(lib.get());
    }
}
BENCHMARK(BM_LibraryLoad)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    self = fs::absolute(fs::read_symlink("/proc/self/exe")).string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
