// Whole-process figures of the desktop host, measured from outside like a user would notice
// them: the time from starting the program to its first frame on screen, side by side with a
// bare SDL program that opens a window and presents one frame; and the CPU an idle app burns.
// Needs a display (run under Xvfb); the first frame is known to be shown when the program
// answers its first automation command, which it reads only after presenting that frame.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sdl/WindowPlace.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string self;  // this program, to find the others

// A child with its standard input and output on pipes.
struct Child {
    pid_t pid = -1;
    FILE* in = nullptr;
    FILE* out = nullptr;

    explicit Child(const std::vector<std::string>& argv) {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        posix_spawn_file_actions_addclose(&actions, toChild[1]);
        posix_spawn_file_actions_addclose(&actions, fromChild[0]);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(toChild[0]);
        close(fromChild[1]);
        in = fdopen(toChild[1], "w");
        out = fdopen(fromChild[0], "r");
    }
    ~Child() {
        if (in) fclose(in);
        if (out) fclose(out);
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    std::string ask(const std::string& line) {
        if (!line.empty()) {
            std::fputs((line + "\n").c_str(), in);
            std::fflush(in);
        }
        // A dump of a page runs past any fixed buffer: read up to the end of the line.
        std::string answer;
        char buffer[65536];
        while (std::fgets(buffer, sizeof buffer, out)) {
            answer += buffer;
            if (answer.back() == '\n') break;
        }
        return answer;
    }
};

// The yardstick, a program of its own that links SDL2 and nothing else (bench/bare), with a
// window of the size the app first opens at on this display (the primer's design area).
std::vector<std::string> bareWindowArgs() {
    platform::sdl::WindowPlace size{0, 0, 450, 800};
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(0, &r) == 0 && r.w > 0 && r.h > 0)
            size = platform::sdl::WindowPlace::first({r.x, r.y, r.w, r.h}, 750, 1334);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    return {(fs::path(self).parent_path() / "bare_window").string(), std::to_string(size.width),
            std::to_string(size.height)};
}

std::string lecternExe() {
    return (fs::path(self).parent_path().parent_path() / "lectern").string();
}

std::string assets() {
    fs::path real = LECTERN_ASSETS_DIR;
    if (fs::exists(real / "library.json")) return real.string();
    return (fs::path(__FILE__).parent_path().parent_path() / "tests/e2e/bundle").string();
}

// A fresh data folder for each run: the launch count kept there would otherwise bring up the
// rating prompt over the start screen after a few runs.
std::vector<std::string> lecternArgs() {
    fs::remove_all(fs::temp_directory_path() / "bench_host_process");
    return {lecternExe(),
            "--assets",
            assets(),
            "--data-dir",
            (fs::temp_directory_path() / "bench_host_process").string(),
            "--script",
            "-"};
}

bool haveDisplay(benchmark::State& state) {
    if (std::getenv("DISPLAY")) return true;
    state.SkipWithError("no DISPLAY: run under Xvfb");
    return false;
}

void BM_StartToFirstFrame(benchmark::State& state) {
    if (!haveDisplay(state)) return;
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    for (auto _ : state) {
        auto start = Clock::now();
        Child app(lecternArgs());
        std::string answer = app.ask("wait 0");
        auto took = std::chrono::duration<double>(Clock::now() - start).count();
        if (answer.find("\"ok\":true") == std::string::npos) {
            state.SkipWithError(("lectern did not start: " + answer).c_str());
            return;
        }
        state.SetIterationTime(took);
        app.ask("quit");
    }
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_BareSdlFirstFrame(benchmark::State& state) {
    if (!haveDisplay(state)) return;
    const std::vector<std::string> args = bareWindowArgs();
    state.SetLabel(args[1] + "x" + args[2]);
    for (auto _ : state) {
        auto start = Clock::now();
        Child bare(args);
        std::string answer = bare.ask("");
        auto took = std::chrono::duration<double>(Clock::now() - start).count();
        if (answer.rfind("shown", 0) != 0) {
            state.SkipWithError("the bare window did not open");
            return;
        }
        state.SetIterationTime(took);
    }
}
BENCHMARK(BM_BareSdlFirstFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

double cpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // Fields after the command name, which is in parentheses and may hold spaces.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::vector<std::string> f((std::istream_iterator<std::string>(rest)), {});
    if (f.size() < 13) return 0;
    return (std::stod(f[11]) + std::stod(f[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The app at rest for 10 s: on the reader's first page when the bundle has one (Play clicked),
// else on the check bundle's still root. The script's `wait` is the window's own idle loop.
void BM_IdleCpu(benchmark::State& state) {
    if (!haveDisplay(state)) return;
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    for (auto _ : state) {
        Child app(lecternArgs());
        app.ask("wait 600");
        app.ask("click btnPlay");
        app.ask("wait 2000");
        double before = cpuSeconds(app.pid);
        auto start = Clock::now();
        app.ask("wait 10000");
        double wall = std::chrono::duration<double>(Clock::now() - start).count();
        double used = cpuSeconds(app.pid) - before;
        state.SetIterationTime(wall);
        state.counters["cpu_percent"] = 100.0 * used / wall;
        app.ask("quit");
    }
}
BENCHMARK(BM_IdleCpu)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// A visible panel button (btn and a number) in a `dump` answer, as a path; empty if none.
std::string soundingButton(const nlohmann::json& node, const std::string& path) {
    static const std::regex name("btn[0-9]+");
    if (node.value("visible", false) && node["name"].is_string() &&
        std::regex_match(node["name"].get<std::string>(), name))
        return path;
    if (!node.contains("children") || !node["children"].is_array()) return {};
    int index = 0;
    for (const auto& child : node["children"]) {
        if (child.is_object() && child.value("visible", false)) {
            std::string n = child["name"].is_string() ? child["name"].get<std::string>() : "";
            if (n.empty()) n = "#" + std::to_string(index);
            if (auto found = soundingButton(child, path + "." + n); !found.empty()) return found;
        }
        ++index;
    }
    return {};
}

// The app in the window for 10 s while a tapped recording loops on a still page (the first page
// with a tap-to-play button), nothing on screen changing: the CPU that costs, and the frames
// drawn meanwhile when the program reports them.
void BM_LoopCpu(benchmark::State& state) {
    if (!haveDisplay(state)) return;
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    for (auto _ : state) {
        Child app(lecternArgs());
        app.ask("wait 600");
        app.ask("click btnPlay");
        app.ask("wait 900");
        std::string button;
        for (int i = 0; i < 8 && button.empty(); ++i) {
            auto dump = nlohmann::json::parse(app.ask("dump mcCon"), nullptr, false);
            if (!dump.is_discarded()) button = soundingButton(dump, "mcCon");
            if (button.empty()) {
                app.ask("click btnNext");
                app.ask("wait 200");
            }
        }
        if (button.empty()) {
            state.SkipWithError("no tap-to-play button on the first pages");
            return;
        }
        app.ask("click " + button);
        app.ask("wait 1000");
        auto statsBefore = nlohmann::json::parse(app.ask("stats"), nullptr, false);
        double before = cpuSeconds(app.pid);
        auto start = Clock::now();
        app.ask("wait 10000");
        double wall = std::chrono::duration<double>(Clock::now() - start).count();
        double used = cpuSeconds(app.pid) - before;
        auto statsAfter = nlohmann::json::parse(app.ask("stats"), nullptr, false);
        state.SetIterationTime(wall);
        state.counters["cpu_percent"] = 100.0 * used / wall;
        if (statsBefore.value("ok", false) && statsAfter.value("ok", false)) {
            state.counters["frames"] =
                statsAfter["frames"].get<double>() - statsBefore["frames"].get<double>();
            state.counters["draws"] =
                statsAfter["draws"].get<double>() - statsBefore["draws"].get<double>();
        }
        app.ask("quit");
    }
}
BENCHMARK(BM_LoopCpu)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    self = fs::absolute(fs::read_symlink("/proc/self/exe")).string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
