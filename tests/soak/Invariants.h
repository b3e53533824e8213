#pragma once
#include <optional>
#include <string>
#include <vector>

#include "tests/soak/Observation.h"

namespace soak {

// One command as the soak sent it, and what came of it.
struct Step {
    std::string line;
    std::string answer;
    // A command the driver must carry out (ok); otherwise one it must refuse with an error.
    bool wellFormed = true;
    // Pointer, key, text or a phone's life event: anything that may start or change something.
    bool input = false;
    // A wait or frames command during which at least one displayed frame ran: every per-frame
    // check of the app has seen the last input.
    bool settled = false;
    // A pause the app must obey: a tap that landed on the wired pause button, or Space while
    // that button could be tapped.
    bool pause = false;
    // For `wait`: the time asked for; negative for every other command.
    double waitMs = -1;
    // The host's clock before and after the command.
    double before = 0, after = 0;
    // Whether the host is in the background after the command, as the soak sent it there.
    bool background = false;
};

// The rules that hold after every command, whatever was sent. Each failure is one line naming
// the rule and what broke it.
class Invariants {
  public:
    // `before`: the app as it stood when the command was sent; `now`: after it.
    std::vector<std::string> check(const Step& step, const Observation& before,
                                   const Observation& now);

    // The app ended and starts again on the same data folder, whose bookmark flags were
    // `stored` when it ended: the first observation of the new run must read them unchanged.
    void restarted(const Json& stored);

  private:
    void answered(const Step& step, std::vector<std::string>& out) const;
    void overlays(const Observation& now, std::vector<std::string>& out) const;
    void pageControls(const Observation& now, std::vector<std::string>& out) const;
    void bookmarks(const Step& step, const Observation& now, std::vector<std::string>& out) const;
    void flagChanges(const Observation& before, const Observation& now,
                     std::vector<std::string>& out) const;
    void sound(const Step& step, const Observation& now, std::vector<std::string>& out);
    void switches(const Step& step, const Observation& now, std::vector<std::string>& out) const;
    void clock(const Step& step, std::vector<std::string>& out) const;

    // A pause was obeyed and no input came since: nothing may sound.
    bool _quiet = false;
    std::optional<Json> _storedAtExit;
};

}  // namespace soak
