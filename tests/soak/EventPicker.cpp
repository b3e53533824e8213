/*
 * Picks the next driver command for the soak from what the app shows now, drawing from one seeded
 * generator. next() serves commands waiting in _plan first; once that queue is empty or stale,
 * fresh() draws a new kind of event by weight. Single-step events are returned directly, while
 * gestures and answers of several steps are queued in _plan and then started through next(). The
 * number and order of random draws shape all later commands, so an added or removed draw changes
 * what a seed produces.
 */
#include "tests/soak/EventPicker.h"

#include <array>
#include <cstdio>
#include <map>
#include <sstream>
#include <utility>

namespace soak {

namespace {

// The exit cross ends the run; the soak starts the app again, which costs far more than an
// event, so it is seldom chosen.
constexpr double kExitWeight = 0.03;

// Relative weight for a click on this node; 0 keeps it out of the targets. `name` is the name used
// in the path, but whether the node counts as unnamed is read from its own "name" field, so a
// child listed under a substitute name still gets the low weight.
double weightOf(const Json& node, const std::string& name) {
    std::string kind = node.value("kind", std::string());
    if (name == "btnClose") return kExitWeight;
    bool unnamed = node.value("name", std::string()).empty();
    if (kind == "button") return unnamed ? 1 : 4;
    if (kind == "clip") {
        if (unnamed) return 0.3;
        if (name.rfind("btn", 0) == 0 || name.rfind("tile", 0) == 0) return 3;
        return 1;
    }
    if (kind == "text") return unnamed ? 0.1 : 0.5;
    return 0;  // shapes and pictures take no events
}

void collect(const Json& node, const std::string& path, std::vector<EventPicker::Target>& out) {
    // A missing "visible" counts as hidden, and a hidden node hides its whole subtree. This holds
    // for the root too.
    if (!node.value("visible", false)) return;
    const Json& children = member(node, "children");
    if (!children.is_array()) return;
    for (size_t i = 0; i < children.size(); ++i) {
        const Json& child = children[i];
        if (!child.is_object()) continue;
        std::string name = childPathName(child, i);
        std::string childPath = path.empty() ? name : path + "." + name;
        const Json& b = member(child, "bounds");
        // The third and fourth bounds are the width and height; a node without a positive area
        // can't be a target.
        bool sized = b.is_array() && b.size() == 4 && b[2].is_number() && b[3].is_number() &&
                     b[2].get<double>() > 0 && b[3].get<double>() > 0;
        double w = weightOf(child, name);
        if (sized && w > 0 && child.value("visible", false)) out.push_back({childPath, w});
        // Children are searched even when the node itself was not taken, since a clip without a
        // usable size or weight may still hold buttons.
        collect(child, childPath, out);
    }
}

// Adds up the parts between hyphens, so "twenty-five" gives 20 + 5 = 25. An unknown part gives -1,
// and so does an empty word, which `any` tells apart from "zero".
int numberWord(const std::string& word) {
    static const std::map<std::string, int> kWords = {
        {"zero", 0},     {"one", 1},      {"two", 2},        {"three", 3},     {"four", 4},
        {"five", 5},     {"six", 6},      {"seven", 7},      {"eight", 8},     {"nine", 9},
        {"ten", 10},     {"eleven", 11},  {"twelve", 12},    {"thirteen", 13}, {"fourteen", 14},
        {"fifteen", 15}, {"sixteen", 16}, {"seventeen", 17}, {"eighteen", 18}, {"nineteen", 19},
        {"twenty", 20},  {"thirty", 30},  {"forty", 40},     {"fifty", 50},    {"sixty", 60},
        {"seventy", 70}, {"eighty", 80},  {"ninety", 90}};
    int total = 0;
    std::istringstream parts(word);
    bool any = false;
    for (std::string part; std::getline(parts, part, '-');) {
        auto it = kWords.find(part);
        if (it == kWords.end()) return -1;
        total += it->second;
        any = true;
    }
    return any ? total : -1;
}

const std::array<const char*, 12> kKeyNames = {"back", "escape", "enter",    "space",
                                               "left", "right",  "up",       "down",
                                               "home", "pageup", "pagedown", "f11"};

}  // namespace

EventPicker::EventPicker(uint64_t seed, std::string scratch)
    : _random(seed), _scratch(std::move(scratch)) {}

std::vector<EventPicker::Target> EventPicker::targets(const Json& tree) {
    std::vector<Target> out;
    if (tree.is_object()) collect(tree, "", out);
    return out;
}

int EventPicker::gateAnswer(const std::string& question) {
    const std::string lead = "What is ", plus = " plus ";
    size_t at = question.find(plus);
    // The test for the lead comes first, so back() is not reached with an empty question.
    if (question.rfind(lead, 0) != 0 || at == std::string::npos || question.back() != '?')
        return -1;
    int a = numberWord(question.substr(lead.size(), at - lead.size()));
    size_t from = at + plus.size();
    // The second word lies between " plus " and the question mark. In "What is twelve plus three?"
    // `at` is 14, `from` is 20 and the size is 26, which leaves 5 characters: "three".
    int b = numberWord(question.substr(from, question.size() - 1 - from));
    return a < 0 || b < 0 ? -1 : a + b;
}

std::string EventPicker::coordinate(double low, double high) {
    char text[32];
    // Now and then far off the display, where conversions to whole units overflow.
    if (chance(0.01)) {
        // As whole numbers, 1e9 fits 32 bits and 1e20 overflows even 64. As floating point, -3e38
        // fits a float but 1e300 needs a double.
        static const std::array<const char*, 6> kFar = {"1e9",   "-1e9",  "1e20",
                                                        "-3e38", "1e300", "-0"};
        return kFar[between(0, static_cast<int>(kFar.size()) - 1)];
    }
    std::snprintf(text, sizeof text, "%.1f", low + (high - low) * uniform());
    return text;
}

// Each pass of the loop returns or leaves it. A click is checked against the current tree just
// before it is sent, because earlier steps of the plan may have closed the window it belongs to.
// Other planned commands go out unchecked.
Command EventPicker::next(const Observation& now) {
    while (!_plan.empty()) {
        Command c = _plan.front();
        _plan.pop_front();
        // A planned click on a node that has gone since the plan was made would be refused;
        // the rest of the plan no longer fits either.
        if (c.line.rfind("click ", 0) == 0 && !now.shown(c.line.substr(6))) {
            _plan.clear();
            break;
        }
        return c;
    }
    return fresh(now);
}

Command EventPicker::fresh(const Observation& now) {
    // One time in five the app stays in the background and gets an ordinary event there.
    if (now.state.value("background", false) && chance(0.8)) return {"app foreground"};
    const Json& main = now.state.value("main", Json::object());
    if (main.value("label", Json()) == "play" && chance(0.3) && now.shown("btnPlay"))
        return {"click btnPlay"};
    if (now.gateOpen() && chance(0.3)) {
        planGateAnswer(now);
        // The plan stays empty when the question could not be read; the pick then goes on to the
        // general events below.
        if (!_plan.empty()) return next(now);
    }
    if (now.dialogOpen() && chance(0.35)) {
        planPageNumber();
        return next(now);
    }
    // Weights of the kinds of event, in the order below.
    static const std::array<double, 12> kWeights = {40, 8, 10, 3, 7, 5, 3, 14, 3, 1.5, 1.5, 1};
    // The weights add up to 97, not 100, so a click comes about 41 times in 100.
    double total = 0;
    for (double w : kWeights) total += w;
    // Walks down the weights until r falls inside one. With r = 50, taking off 40 and then 8
    // leaves 2, which is below 10, so kind 2, a swipe, is chosen. The bound on `kind` makes the
    // last entry take whatever rounding leaves over.
    double r = uniform() * total;
    size_t kind = 0;
    while (kind + 1 < kWeights.size() && r >= kWeights[kind]) r -= kWeights[kind++];
    switch (kind) {
        case 0:
            return click(now);
        case 1:
            return tap();
        case 2:
            return swipe();
        case 3:
            // hold() just fills the plan; next() then takes its first step.
            hold();
            return next(now);
        case 4:
        // Keys own two entries, 7 and 5, so they come 12 times in 97.
        case 5:
            return key();
        case 6:
            return typed();
        case 7:
            return wait();
        case 8:
            return {"frames " + std::to_string(between(1, 30))};
        case 9:
            return life();
        case 10:
            return query(now);
        default:
            return malformed();
    }
}

Command EventPicker::click(const Observation& now) {
    std::vector<Target> all = targets(now.tree);
    // A screenshot of the display now and then: the renderer walks the whole tree as it is.
    if (all.empty() || chance(0.003)) return {"shot " + _scratch + "/soak.png"};
    double total = 0;
    for (const Target& t : all) total += t.weight;
    double r = uniform() * total;
    // Starts at the last target in case rounding leaves r beyond all the weights.
    const Target* chosen = &all.back();
    for (const Target& t : all) {
        if (r < t.weight) {
            chosen = &t;
            break;
        }
        r -= t.weight;
    }
    // The pause control is tapped at its centre rather than clicked, so that the answer names
    // what the tap hit and the soak knows whether the pause reached the app.
    const Json* node = chosen->path == "btnPause" ? now.node(chosen->path) : nullptr;
    if (const Json& b = node ? member(*node, "bounds") : member(now.state, "");
        b.is_array() && b.size() == 4) {
        char text[64];
        // Bounds are x, y, width and height: 10, 20, 100, 40 gives "tap 60.000 40.000".
        std::snprintf(text, sizeof text, "tap %.3f %.3f",
                      b[0].get<double>() + b[2].get<double>() / 2,
                      b[1].get<double>() + b[3].get<double>() / 2);
        return {text};
    }
    return {"click " + chosen->path};
}

// Reaches 40 units past each edge of the 750 by 1334 area that hold() uses, so some taps land just
// outside.
Command EventPicker::tap() { return {"tap " + coordinate(-40, 790) + " " + coordinate(-40, 1374)}; }

Command EventPicker::swipe() {
    double x1, y1, x2, y2;
    double r = uniform();
    if (r < 0.6) {  // across: a page turn, or a strip's scroll
        x1 = 80 + 590 * uniform();
        y1 = 150 + 1050 * uniform();
        // Moves 110 to 500 units to either side with at most 40 of vertical drift. The end is not
        // clamped: from x 100, a move of -400 ends at -300.
        double dx = (110 + 390 * uniform()) * (chance(0.5) ? 1 : -1);
        x2 = x1 + dx;
        y2 = y1 + 80 * (uniform() - 0.5);
    } else if (r < 0.9) {  // down or up: a list's scroll
        x1 = 50 + 650 * uniform();
        y1 = 150 + 1050 * uniform();
        x2 = x1 + 60 * (uniform() - 0.5);
        y2 = y1 + (50 + 850 * uniform()) * (chance(0.5) ? 1 : -1);
    } else {
        x1 = -40 + 830 * uniform();
        y1 = -40 + 1414 * uniform();
        x2 = -40 + 830 * uniform();
        y2 = -40 + 1414 * uniform();
    }
    char text[96];
    // The last number stays between 1 and 120, since malformed() uses 0 and 3601 as values the
    // driver must refuse.
    std::snprintf(text, sizeof text, "swipe %.1f %.1f %.1f %.1f %d", x1, y1, x2, y2,
                  chance(0.95) ? between(1, 15) : between(16, 120));
    return {text};
}

// Queues a press, a wait, perhaps a move, and the release. x and y are kept as text and
// overwritten by the move, so the release repeats exactly the last position sent.
void EventPicker::hold() {
    std::string x = coordinate(0, 750), y = coordinate(0, 1334);
    _plan.push_back({"down " + x + " " + y});
    _plan.push_back({"wait " + std::to_string(between(0, 1500))});
    if (chance(0.5)) {
        x = coordinate(0, 750);
        y = coordinate(0, 1334);
        _plan.push_back({"move " + x + " " + y});
    }
    _plan.push_back({"up " + x + " " + y});
}

Command EventPicker::key() {
    if (chance(0.55)) return {std::string("key ") + kKeyNames[between(0, kKeyNames.size() - 1)]};
    double r = uniform();
    int code;
    // The code is sent as a decimal number: the digit 7 becomes "key 55". The last branch covers
    // the whole Unicode range, surrogates included.
    if (r < 0.35)
        code = '0' + between(0, 9);
    else if (r < 0.65)
        code = std::array<int, 4>{'l', 'L', 'b', 'B'}[between(0, 3)];
    else if (r < 0.75)
        code = chance(0.5) ? 8 : 13;
    else if (r < 0.9)
        code = between(32, 126);
    else
        code = between(0, 0x10FFFF);
    return {"key " + std::to_string(code)};
}

Command EventPicker::typed() {
    double r = uniform();
    // The inner chance picks the upper bound: mostly numbers up to 99, sometimes up to 99999.
    if (r < 0.5) return {"type " + std::to_string(between(0, chance(0.8) ? 99 : 99999))};
    if (r < 0.7) {
        std::string text;
        for (int i = between(1, 8); i > 0; --i) text += static_cast<char>(between(33, 126));
        // A leading quote makes the rest a JSON string, which random text seldom is.
        if (text[0] == '"') text[0] = '\'';
        return {"type " + text};
    }
    if (r < 0.85) return {"type \u0661\u0662 \u0628\u0650"};  // Arabic digits and a letter
    // In the raw literal the escapes reach the driver undecoded, inside a quoted JSON string that
    // stands for 7, backspace, tab, space and 5.
    return {R"(type "\u0037\b\t 5")"};
}

Command EventPicker::wait() {
    double r = uniform();
    int ms;
    if (r < 0.4)
        ms = between(0, 40);
    else if (r < 0.8)
        ms = between(40, 800);
    else if (r < 0.98)
        ms = between(800, 6000);
    else
        ms = between(6000, 20000);
    // One wait in five has a fraction, such as "wait 40.250", so the clock is also tried off whole
    // milliseconds.
    if (chance(0.2)) {
        char text[32];
        std::snprintf(text, sizeof text, "wait %.3f", ms + uniform());
        return {text};
    }
    return {"wait " + std::to_string(ms)};
}

Command EventPicker::life() {
    if (chance(0.6)) return {"app lowmemory"};
    // A while away; the foreground comes from the next events (or a later pick).
    _plan.push_back({"wait " + std::to_string(between(0, 3000))});
    // The background command goes out now, and the wait queued above follows on the next call.
    return {"app background"};
}

// The target for "get" is drawn evenly, without the click weights. With no targets, the pick falls
// through to the fixed queries.
Command EventPicker::query(const Observation& now) {
    double r = uniform();
    if (r < 0.4) {
        std::vector<Target> all = targets(now.tree);
        if (!all.empty()) return {"get " + all[between(0, all.size() - 1)].path};
    }
    static const std::array<const char*, 4> kQueries = {"log", "opened", "stats", "get"};
    return {kQueries[between(0, kQueries.size() - 1)]};
}

Command EventPicker::malformed() {
    static const std::array<const char*, 16> kBad = {
        "frobnicate",     "wait",    "wait -1",     "wait 1e308",      "wait 3600001",
        "tap 1",          "tap x 2", "swipe 1 2 3", "swipe 0 0 9 9 0", "swipe 0 0 9 9 3601",
        "key 1114112",    "key -1",  "click",       "frames -3",       "app sleep",
        "type \"unclosed"};
    // The false marks a command the driver must refuse; the other pickers leave the flag true, so
    // a refusal of theirs is reported as a failure. "key 1114112", for instance, is one past the
    // last Unicode code point.
    return {kBad[between(0, kBad.size() - 1)], false};
}

// Queues one click for each digit, so 15 becomes clicks on btnKey1 and btnKey5. A missing question
// and one that can't be read both leave the plan untouched.
void EventPicker::planGateAnswer(const Observation& now) {
    const Json* question = now.node(std::string(paths::kGate) + ".txtQuestion");
    int answer = question ? gateAnswer(question->value("text", std::string())) : -1;
    if (answer < 0) return;
    // Mostly right; now and then one digit off, which asks a new sum.
    if (chance(0.15)) answer += 1;
    for (char digit : std::to_string(answer))
        _plan.push_back({std::string("click ") + paths::kGate + ".btnKey" + digit});
}

void EventPicker::planPageNumber() {
    // Pages past the end and 0 too: the dialog must refuse them.
    int page = chance(0.9) ? between(1, 75) : between(0, 99);
    if (chance(0.7)) {
        _plan.push_back({"type " + std::to_string(page)});
    } else {
        // to_string takes the char as an int, so each digit goes out as its character code: page
        // 12 becomes "key 49" and "key 50".
        for (char digit : std::to_string(page)) _plan.push_back({"key " + std::to_string(digit)});
    }
    // Go is wired a moment after the dialog opens.
    if (chance(0.5)) _plan.push_back({"wait " + std::to_string(between(0, 300))});
    // If the dialog has gone by then, next() drops the click on Go, but "key enter" is still sent.
    _plan.push_back({chance(0.5) ? std::string("click ") + paths::kDialog + ".btnGo"
                                 : std::string("key enter")});
}

}  // namespace soak
