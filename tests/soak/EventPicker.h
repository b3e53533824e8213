#pragma once
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "tests/soak/Observation.h"

namespace soak {

// A command for the driver, and whether it is one the driver must carry out.
struct Command {
    std::string line;
    bool wellFormed = true;
};

// Seeded random events for the app as it stands: clicks on the nodes the app's own tree report
// shows, taps, swipes, presses held, keys, typed text, waits and a phone's life events, now and
// then a malformed command. The same seed and the same answers give the same commands. Weights
// lean towards what leads somewhere: Play on the start screen, a page number in the open
// go-to-page dialog, the right answer at the parent gate.
class EventPicker {
  public:
    // `scratch`: a folder for screenshots.
    EventPicker(uint64_t seed, std::string scratch);

    Command next(const Observation& now);
    // Drops the rest of a gesture or answer (the app was started again).
    void reset() { _plan.clear(); }

    // The clickable nodes shown in `tree`, with the weight each is picked with.
    struct Target {
        std::string path;
        double weight;
    };
    static std::vector<Target> targets(const Json& tree);
    // The sum a parent gate asks ("What is twelve plus three?"), or -1.
    static int gateAnswer(const std::string& question);

  private:
    double uniform() { return std::uniform_real_distribution<double>(0, 1)(_random); }
    int between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(_random);
    }
    bool chance(double p) { return uniform() < p; }
    std::string coordinate(double low, double high);

    Command fresh(const Observation& now);
    Command click(const Observation& now);
    Command tap();
    Command swipe();
    void hold();
    Command key();
    Command typed();
    Command wait();
    Command life();
    Command query(const Observation& now);
    Command malformed();
    void planGateAnswer(const Observation& now);
    void planPageNumber();

    std::mt19937_64 _random;
    std::string _scratch;
    std::deque<Command> _plan;
};

}  // namespace soak
