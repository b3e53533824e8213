#pragma once
#include <functional>
#include <memory>
#include <string>

#include "runtime/Clip.h"

namespace app {

class Session;

// The parent gate: a layer over everything that stands between a tap and whatever would take
// the child out of the app or ask for money. It asks a sum written out in words ("What is
// seven times eight?", "What is twenty-three plus forty-one?"), answered on its number keys; a
// young child cannot read it, a grown-up answers it at once. A right answer closes the gate and
// runs the waiting action; a wrong one brings a new question, and the third wrong one in a row
// rests the keys for 30 s of the host's clock with the seconds counted down (a gate asked again
// meanwhile rests too); "Back" closes it and nothing runs. The questions come from the app's
// random source, so a seeded run asks the same ones.
//
// The outcome goes to the debug log: "parent gate: asked for WHAT", then "parent gate: passed
// for WHAT" or "parent gate: cancelled for WHAT" ("parent gate: wrong answer" on a miss,
// "parent gate: resting" when the rest begins).
class ParentGate : public rt::Clip {
  public:
    static constexpr const char* kSymbol = "ParentGate";
    // The smallest product asked: the first rows of the times tables are known too early.
    static constexpr int kLeastProduct = 12;
    static constexpr int kMissesBeforeRest = 3;
    static constexpr double kRestMs = 30000;

    // Runs `action` once a grown-up has answered, or at once when the host has the gate off.
    // While a gate stands, another request is dropped; without a gate in the bundle nothing
    // runs (the gate fails closed). Returns whether the action ran or waits. `cancelled`, when
    // given, runs instead of the action when the gate is left by "Back" or cannot be shown.
    static bool ask(Session& session, const std::string& what, std::function<void()> action,
                    std::function<void()> cancelled = {});
    // The gate that stands now in `session`, or null.
    static std::shared_ptr<ParentGate> current(const Session& session);

    ParentGate();
    ~ParentGate() override;

    const std::string& question() const { return _question; }
    int answer() const { return _answer; }
    const std::string& typed() const { return _typed; }
    // Whether the keys rest after wrong answers, and for how much longer.
    bool resting() const;
    double restLeftMs() const;

    void digit(int d);
    void clear();
    void cancel();

    // "fourteen" for 14; numbers 0 to 99.
    static std::string numberWords(int n);

  private:
    void wire();
    void newQuestion();
    // Shows the rest's countdown and comes back each second until it is over.
    void rest();
    double now() const;
    void showTyped();
    void hint(const std::string& text);
    void close();
    void log(const std::string& line) const;

    // The session that asked; set before the gate is placed, and it outlives the gate.
    Session* _session = nullptr;
    std::string _what;
    std::function<void()> _action;
    std::function<void()> _cancelled;
    std::string _question;
    std::string _typed;
    // The card's own hint, shown again once a rest is over.
    std::string _firstHint;
    int _answer = 0;
    bool _closed = false;
};

}  // namespace app
