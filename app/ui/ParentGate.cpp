/*
 * Puts up a sum that has to be answered before a waiting action may run. `ask` makes the gate from
 * the library's symbol, hands it the session and the callbacks and places it on the main timeline;
 * the script on its first frame, `wire`, then connects the keys and asks the first question. Each
 * key goes to `digit`, which judges the answer once enough digits are in and ends in a new
 * question, a rest or `close`. The count of misses and the end of a rest are kept in the session,
 * not in the gate, so leaving a gate and asking again resets neither.
 */
#include "app/ui/ParentGate.h"

#include <algorithm>
#include <cmath>

#include "app/Session.h"
#include "runtime/Library.h"
#include "runtime/Stage.h"
#include "runtime/TextField.h"

namespace app {

namespace {

constexpr const char* kKey = "ParentGate";
constexpr const char* kRestHint = "Too many wrong answers. Wait a moment.";

// A whole number in [low, high] from the app's random source.
int randomIn(const Session* session, int low, int high) {
    // Without a random source the middle value stands in, so the question is then always the same:
    // the choice between 0 and 1 gives 1, a sum, and both numbers come to 11 + floor(0.5 * 38) =
    // 30.
    double r = 0.5;
    if (platform::Random* random = session ? session->services.random : nullptr) r = random->next();
    // The cap keeps a source that returns exactly 1 in range: for 2 to 9, floor(1 * 8) = 8 would
    // give 10, and min(7, 8) brings it back to 9.
    return low + std::min(high - low, static_cast<int>(std::floor(r * (high - low + 1))));
}

}  // namespace

// Numbers below 20 come straight from the first table; the others join a ten and a unit, so 41
// gives "forty-one" and 40 just "forty". Outside 0 to 99 the digits are returned, which keeps both
// table lookups in bounds.
std::string ParentGate::numberWords(int n) {
    static const char* const small[] = {"zero",    "one",     "two",       "three",    "four",
                                        "five",    "six",     "seven",     "eight",    "nine",
                                        "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                        "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
    static const char* const tens[] = {"",      "",      "twenty",  "thirty", "forty",
                                       "fifty", "sixty", "seventy", "eighty", "ninety"};
    if (n < 0 || n > 99) return std::to_string(n);
    if (n < 20) return small[n];
    std::string words = tens[n / 10];
    if (n % 10) words += std::string("-") + small[n % 10];
    return words;
}

bool ParentGate::ask(Session& session, const std::string& what, std::function<void()> action,
                     std::function<void()> cancelled) {
    // With the gate off the action runs here, before `ask` returns, and `cancelled` is not used.
    if (!session.services.parentGate) {
        action();
        return true;
    }
    // The standing gate keeps its own question and callbacks; only the newcomer is told that it
    // was cancelled.
    if (current(session)) {
        if (cancelled) cancelled();
        return false;
    }
    rt::Clip* root = session.mainTimeline();
    const rt::Library* lib = root ? root->library() : nullptr;
    // The cast also gives null when the library makes some other kind of clip for the symbol,
    // which is then handled like a missing gate.
    auto gate = lib && lib->symbol(kSymbol)
                    ? std::dynamic_pointer_cast<ParentGate>(lib->instantiateClip(kSymbol))
                    : nullptr;
    if (!gate) {
        session.log("parent gate: the bundle has no gate, so " + what + " stays shut");
        if (cancelled) cancelled();
        return false;
    }
    gate->setName("parentGate");
    // Has to be set before `wire` runs, as the random source and any rest still left from an
    // earlier gate are both read through it.
    gate->_session = &session;
    gate->_what = what;
    gate->_action = std::move(action);
    gate->_cancelled = std::move(cancelled);
    root->addChild(gate);
    gate->enterFirstFrame();
    // The gate's keys now stand where the finger asked for it.
    session.taps.hold(*root);
    // The session only refers to the gate weakly; the timeline it was added to is what keeps it
    // alive.
    session.gate = gate;
    session.log("parent gate: asked for " + what);
    return true;
}

// A gate can outlive its closing for a moment, while `close` or a key's listener still holds it,
// so being alive is not enough. Since a closed gate no longer counts, an action run by a right
// answer can ask for a gate of its own.
std::shared_ptr<ParentGate> ParentGate::current(const Session& session) {
    auto gate = session.gate.lock();
    return gate && gate->onStage() && !gate->_closed ? gate : nullptr;
}

ParentGate::ParentGate() {
    addFrameScript(1, [this] { wire(); });
}

ParentGate::~ParentGate() = default;

void ParentGate::log(const std::string& line) const {
    if (_session) _session->log(line);
}

void ParentGate::wire() {
    stop();
    std::weak_ptr<rt::Node> weak = weak_from_this();
    // A key missing from the card is skipped. The listeners hold the gate weakly, as a strong
    // pointer in its own children would keep it alive for good; the locked pointer keeps it alive
    // while `fn` runs, even if `fn` closes it.
    auto on = [&](const std::string& name, const std::function<void(ParentGate&)>& fn) {
        rt::Node* node = childByName(name);
        if (!node) return;
        node->addEventListener(rt::EventType::Click, kKey, [weak, fn](rt::Event&) {
            if (auto self = std::static_pointer_cast<ParentGate>(weak.lock())) fn(*self);
        });
    };
    for (int d = 0; d <= 9; ++d)
        on("btnKey" + std::to_string(d), [d](ParentGate& g) { g.digit(d); });
    on("btnClear", [](ParentGate& g) { g.clear(); });
    on("btnGateBack", [](ParentGate& g) { g.cancel(); });
    // Read before `rest` can put its own text in the field, or the card's hint could not be
    // brought back afterwards.
    if (auto* h = child<rt::TextField>("txtHint")) _firstHint = h->text();
    // A rest begun at an earlier gate is not ended by asking again.
    if (restLeftMs() > 0)
        rest();
    else
        newQuestion();
}

void ParentGate::newQuestion() {
    // Either a product from the times tables past the first few rows, or a sum of two two-digit
    // numbers; both written out, so a child who can read digits cannot read them.
    if (randomIn(_session, 0, 1) == 0) {
        int a = randomIn(_session, 2, 9);
        // The lower bound is kLeastProduct / a rounded up: for a = 2 it is (12 + 1) / 2 = 6,
        // giving 12 at least, and for a = 5 it is 16 / 5 = 3, giving 15.
        int b = randomIn(_session, std::max(2, (kLeastProduct + a - 1) / a), 9);
        _answer = a * b;
        _question = "What is " + numberWords(a) + " times " + numberWords(b) + "?";
    } else {
        // Sums run from 22 to 96 and products from 12 to 81, so every answer has two digits.
        int a = randomIn(_session, 11, 48);
        int b = randomIn(_session, 11, 48);
        _answer = a + b;
        _question = "What is " + numberWords(a) + " plus " + numberWords(b) + "?";
    }
    if (auto* q = child<rt::TextField>("txtQuestion")) q->setText(_question);
    _typed.clear();
    showTyped();
}

double ParentGate::now() const {
    const rt::Clip* root = _session ? _session->mainTimeline() : nullptr;
    const rt::Stage* stage = root ? root->stage() : nullptr;
    return stage ? stage->now() : 0;
}

// `gateRestUntil` is a moment on the stage's clock, not a length of time; once it has passed, the
// result stays at 0.
double ParentGate::restLeftMs() const {
    return _session ? std::max(0.0, _session->gateRestUntil - now()) : 0;
}

bool ParentGate::resting() const { return restLeftMs() > 0; }

// Works out the time left from the session's deadline on each round instead of counting down, so a
// late timer does not lengthen the rest. The round that finds nothing left restores the hint and
// asks a new question.
void ParentGate::rest() {
    _typed.clear();
    showTyped();
    const double left = restLeftMs();
    if (left <= 0) {
        hint(_firstHint);
        newQuestion();
        return;
    }
    // Rounded up, so the count never shows 0. With 29,400 ms left it shows 30 and the next round
    // comes after 29,400 - 29,000 = 400 ms; from then on the rounds are 1,000 ms apart.
    const int seconds = static_cast<int>(std::ceil(left / 1000));
    _question =
        "Please wait " + std::to_string(seconds) + (seconds == 1 ? " second." : " seconds.");
    if (auto* q = child<rt::TextField>("txtQuestion")) q->setText(_question);
    hint(kRestHint);
    // The count is shown again on each whole second of the host's clock.
    const double step = left - (seconds - 1) * 1000.0;
    // `_session` cannot be null here, since without one `restLeftMs` gives 0 and the function has
    // already returned.
    rt::Clip* root = _session->mainTimeline();
    if (rt::Stage* stage = root ? root->stage() : nullptr) {
        std::weak_ptr<rt::Node> weak = weak_from_this();
        stage->setTimeout(step, weak, [weak] {
            // A gate that was closed or destroyed during the rest ends the chain of timers here.
            auto self = std::static_pointer_cast<ParentGate>(weak.lock());
            if (self && !self->_closed) self->rest();
        });
    }
}

void ParentGate::showTyped() {
    if (auto* t = child<rt::TextField>("txtAnswer")) t->setText(_typed);
}

void ParentGate::hint(const std::string& text) {
    if (auto* h = child<rt::TextField>("txtHint")) h->setText(text);
}

void ParentGate::digit(int d) {
    if (_closed || d < 0 || d > 9 || resting()) return;
    _typed += static_cast<char>('0' + d);
    showTyped();
    std::string want = std::to_string(_answer);
    // There is no key to confirm: the answer is judged as soon as it is long enough. For 56, a 5
    // alone waits, and 57 is a miss.
    if (_typed.size() < want.size()) return;
    if (_typed == want) {
        log("parent gate: passed for " + _what);
        if (_session) _session->gateMisses = 0;
        // Moved out first because `close` clears both callbacks. The action runs last, with the
        // gate already off the stage.
        auto action = std::move(_action);
        close();
        if (action) action();
        return;
    }
    log("parent gate: wrong answer");
    // Misses add up across gates of the same session; a right answer or the start of a rest sets
    // them back to 0, while "Back" does not.
    if (_session && ++_session->gateMisses >= kMissesBeforeRest) {
        _session->gateMisses = 0;
        // The deadline has to be set before `rest` is called, which would otherwise find no time
        // left and ask a new question at once.
        _session->gateRestUntil = now() + kRestMs;
        log("parent gate: resting");
        rest();
        return;
    }
    hint("Not quite. Here is a new one.");
    newQuestion();
}

void ParentGate::clear() {
    _typed.clear();
    showTyped();
}

// Does not look at `resting`, so "Back" works during a rest too. As in `digit`, the callback is
// saved from `close` and runs after it.
void ParentGate::cancel() {
    if (_closed) return;
    log("parent gate: cancelled for " + _what);
    auto cancelled = std::move(_cancelled);
    close();
    if (cancelled) cancelled();
}

void ParentGate::close() {
    // Set before anything else, so that keys, "Back" and the rest's timer ignore the gate from
    // here on, even while something still holds it.
    _closed = true;
    _action = nullptr;
    _cancelled = nullptr;
    // Leaving the timeline may drop the last other owner, and `_session` is still read after that.
    auto keep = self();
    if (parent()) removeFromParent();
    if (_session)
        if (rt::Clip* root = _session->mainTimeline()) _session->taps.hold(*root);
}

}  // namespace app
