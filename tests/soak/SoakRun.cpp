#include "tests/soak/SoakRun.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace soak {

namespace {

// How many commands a failure report shows.
constexpr size_t kRecent = 12;
// A long run prints a line this often.
constexpr uint64_t kProgressEvery = 10000;
// The reader's controls are wired this long after it shows.
constexpr double kReaderWiringMs = 700;

// What a dying process can still say: the seed, the event and its command, kept in plain
// memory so a signal handler or the sanitizer's last words can write them without allocating.
struct LastWords {
    char line[512] = {};
    uint64_t seed = 0;
    // Read by the watchdog's thread and by a signal handler.
    std::atomic<uint64_t> event{0};
};
LastWords g_lastWords;

void writeNumber(uint64_t v) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v && n < 24);
    char text[24];
    for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
    (void)!write(2, text, n);
}

void writeText(const char* text) { (void)!write(2, text, std::strlen(text)); }

void sayLastWords() {
    writeText("\nsoak: died at event ");
    writeNumber(g_lastWords.event);
    writeText(" (seed ");
    writeNumber(g_lastWords.seed);
    writeText(") on: ");
    writeText(g_lastWords.line);
    writeText("\nsoak: replay with --seed ");
    writeNumber(g_lastWords.seed);
    writeText(" --events ");
    writeNumber(g_lastWords.event);
    writeText(" --trace\n");
}

void onSignal(int signal) {
    sayLastWords();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void listenForDeath() {
    for (int s : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL}) std::signal(s, onSignal);
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(sayLastWords);
#endif
}

// Ends the process when the event count stops moving: a command that never answers is a fault
// the soak must report, with its seed, rather than leave to a test runner's kill.
class Watchdog {
  public:
    explicit Watchdog(double seconds)
        : _thread([this, seconds] {
              std::unique_lock<std::mutex> lock(_mutex);
              uint64_t seen = g_lastWords.event;
              auto limit = std::chrono::duration<double>(seconds);
              while (!_wake.wait_for(lock, limit, [this] { return _done; })) {
                  uint64_t now = g_lastWords.event;
                  if (now != seen) {
                      seen = now;
                      continue;
                  }
                  writeText("\nsoak: no answer for a long time");
                  sayLastWords();
                  _exit(3);
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _done = true;
        }
        _wake.notify_all();
        _thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

  private:
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _done = false;
    std::thread _thread;
};

std::string word(const std::string& line) { return line.substr(0, line.find(' ')); }

bool isInput(const std::string& command) {
    static const std::set<std::string> kInput = {"down",  "move", "up",   "tap", "swipe",
                                                 "click", "key",  "type", "app"};
    return kInput.count(command) > 0;
}

}  // namespace

const std::set<std::string>& SoakRun::allScreens() {
    static const std::set<std::string> kScreens = {"start",     "index",   "page", "dialog",
                                                   "bookmarks", "credits", "gate", "drill"};
    return kScreens;
}

SoakRun::SoakRun(SoakOptions options)
    : _options(std::move(options)),
      _dataDir(
          (std::filesystem::temp_directory_path() / ("lectern-soak-" + std::to_string(::getpid())))
              .string()),
      _picker(_options.seed, _dataDir) {
    std::filesystem::remove_all(_dataDir);
    std::filesystem::create_directories(_dataDir);
}

SoakRun::~SoakRun() {
    _app.reset();
    std::error_code ignored;
    std::filesystem::remove_all(_dataDir, ignored);
}

void SoakRun::start() {
    _app.reset();
    // Each start draws its own app seed from the run's, so a replay starts the same apps.
    _app =
        std::make_unique<SoakApp>(_options.assets, _dataDir, _options.seed * 1000003 + _appSeed++);
    _background = false;
    _readerSince = -1;
    _picker.reset();
    _now = _app->observe();
    note(_now);
}

bool SoakRun::pauseObeyed(const Command& command, const std::string& answer) const {
    if (_background || _readerSince < 0 || _app->appNow() < _readerSince + kReaderWiringMs)
        return false;
    std::string c = word(command.line);
    if (c == "tap") {
        Json a = Json::parse(answer, nullptr, false);
        return a.is_object() && a.value("target", Json()) == "btnPause";
    }
    if (command.line != "key space") return false;
    // Space does what the pause control does, while that control could be tapped.
    return _now.onReader() && !_now.state.value("creditWindow", false) && !_now.gateOpen() &&
           !_now.dialogOpen() && !_now.bookmarkWindowOpen() && _now.shown("btnPause");
}

Step SoakRun::send(const Command& command, bool& ended) {
    Step step;
    step.line = command.line;
    step.wellFormed = command.wellFormed;
    std::string c = word(command.line);
    step.input = command.wellFormed && isInput(c);
    step.before = _app->now();
    uint64_t framesBefore = _app->framesShown();
    // Whether a pause would be obeyed is judged on the app as it stood before the key.
    bool spacePause = command.line == "key space" && pauseObeyed(command, "");
    step.answer = _app->run(command.line, ended);
    step.after = _app->now();
    step.pause = spacePause || (c == "tap" && pauseObeyed(command, step.answer));
    step.settled = (c == "wait" || c == "frames") && _app->framesShown() > framesBefore;
    if (c == "wait" && command.wellFormed) step.waitMs = std::stod(command.line.substr(5));
    if (command.wellFormed && command.line == "app background") _background = true;
    if (command.wellFormed && command.line == "app foreground") _background = false;
    step.background = _background;
    return step;
}

void SoakRun::note(const Observation& now) {
    const Json& main = now.state.value("main", Json::object());
    if (main.value("label", Json()) == "play") ++_reached.screens["start"];
    if (now.onReader()) {
        if (_readerSince < 0) _readerSince = _app->appNow();
        ++_reached.screens[now.page() == 1 ? "index" : "page"];
        _reached.pages.insert(now.page());
    } else {
        _readerSince = -1;
    }
    if (now.dialogOpen()) ++_reached.screens["dialog"];
    if (now.bookmarkWindowOpen()) ++_reached.screens["bookmarks"];
    if (now.creditsOverlays() > 0) ++_reached.screens["credits"];
    if (now.gateOpen()) ++_reached.screens["gate"];
    if (now.onDrill()) ++_reached.screens["drill"];
}

void SoakRun::report(std::ostream& err, uint64_t event,
                     const std::vector<std::string>& failures) const {
    err << "soak: FAILED at event " << event << " of " << _options.events << " (seed "
        << _options.seed << ")\n";
    for (const std::string& f : failures) err << "soak:   " << f << "\n";
    err << "soak: the last commands, oldest first:\n";
    uint64_t n = event - _recent.size() + 1;
    for (const auto& [line, answer] : _recent)
        err << "  " << n++ << "  " << line << "  ->  " << answer.substr(0, 300) << "\n";
    err << "soak: state " << _now.state.dump() << "\n";
    err << "soak: store " << _now.store.dump() << "\n";
    err << "soak: sounds " << _now.sounds.dump() << "\n";
    err << "soak: replay with --seed " << _options.seed << " --events " << event << " --trace\n";
}

int SoakRun::run(std::ostream& out, std::ostream& err) {
    listenForDeath();
    g_lastWords.seed = _options.seed;
    Watchdog watchdog(_options.stallSeconds);
    auto began = std::chrono::steady_clock::now();
    start();
    for (uint64_t event = 1; event <= _options.events; ++event) {
        Command command = _picker.next(_now);
        g_lastWords.event = event;
        std::strncpy(g_lastWords.line, command.line.c_str(), sizeof g_lastWords.line - 1);
        bool ended = false;
        Step step = send(command, ended);
        if (_options.trace) out << event << "  " << step.line << "  ->  " << step.answer << "\n";
        _recent.emplace_back(step.line, step.answer);
        if (_recent.size() > kRecent) _recent.pop_front();
        Observation before = std::move(_now);
        _now = _app->observe();
        note(_now);
        std::vector<std::string> failures = _invariants.check(step, before, _now);
        if (!failures.empty()) {
            report(err, event, failures);
            return 1;
        }
        if (ended) {
            // The app asked to end. Once it is gone, the store holds every flag it ended with
            // (a deletion still offered for undo is meant by then), and the next start must
            // find them there.
            Json flags = _now.state.value("arrBookMe", Json());
            std::optional<std::string> file = _app->storeFile();
            _app.reset();
            Json stored = file ? SoakApp::storedFlags(*file) : Json();
            if (flags.is_array() && stored != flags) {
                report(err, event,
                       {"exit: the app ended with " + flags.dump() + ", the store holds " +
                        stored.dump()});
                return 1;
            }
            _invariants.restarted(stored);
            ++_reached.restarts;
            start();
        }
        // A long run stopped by hand still says how far it got.
        if (event % kProgressEvery == 0)
            out << "soak: " << event << " events, " << _reached.restarts << " restarts, "
                << _reached.pages.size() << " pages" << std::endl;
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    out << "soak: " << _options.events << " events, seed " << _options.seed << ", "
        << _reached.restarts << " restarts, " << _reached.pages.size() << " pages, " << seconds
        << " s\n";
    out << "soak: screens";
    for (const auto& [screen, count] : _reached.screens) out << " " << screen << "=" << count;
    out << "\n";
    if (_options.expectCoverage) {
        std::string missing;
        for (const std::string& screen : allScreens())
            if (!_reached.screens.count(screen)) missing += " " + screen;
        if (!missing.empty()) {
            err << "soak: never reached:" << missing << " (seed " << _options.seed << ", "
                << _options.events << " events)\n";
            return 1;
        }
    }
    return 0;
}

}  // namespace soak
