#pragma once
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "tests/soak/EventPicker.h"
#include "tests/soak/Invariants.h"
#include "tests/soak/SoakApp.h"

namespace soak {

struct SoakOptions {
    uint64_t seed = 1;
    uint64_t events = 10000;
    std::string assets;
    // Every command and answer to standard output.
    bool trace = false;
    // Fail unless every screen was reached (a run long enough to reach them).
    bool expectCoverage = false;
    // A command that has not answered after this long ends the run with the seed and event.
    double stallSeconds = 120;
};

// A run of the soak: events from the picker, each sent through the driver, the app observed and
// the invariants checked after every one. The app is started again (on the same data folder)
// whenever it ends. A failure prints the seed, the event, the last commands and the state.
class SoakRun {
  public:
    explicit SoakRun(SoakOptions options);
    ~SoakRun();
    SoakRun(const SoakRun&) = delete;
    SoakRun& operator=(const SoakRun&) = delete;

    // 0 when every invariant held for every event (and, if asked, every screen was reached).
    int run(std::ostream& out, std::ostream& err);

    // What a run reached: screens by name, pages by number, restarts.
    struct Reached {
        std::map<std::string, uint64_t> screens;
        std::set<int> pages;
        uint64_t restarts = 0;
    };
    const Reached& reached() const { return _reached; }

    // The screens every long enough run reaches.
    static const std::set<std::string>& allScreens();

  private:
    void start();
    Step send(const Command& command, bool& ended);
    bool pauseObeyed(const Command& command, const std::string& answer) const;
    void note(const Observation& now);
    void report(std::ostream& err, uint64_t event, const std::vector<std::string>& failures) const;

    SoakOptions _options;
    std::string _dataDir;
    std::unique_ptr<SoakApp> _app;
    EventPicker _picker;
    Invariants _invariants;
    Observation _now;
    bool _background = false;
    // When the reader screen was first seen since it last appeared, on the app's clock (-1: not
    // on it): its controls are wired 700 ms after it shows.
    double _readerSince = -1;
    std::deque<std::pair<std::string, std::string>> _recent;
    Reached _reached;
    uint64_t _appSeed = 0;
};

}  // namespace soak
