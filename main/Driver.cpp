/*
 * Turns lines of text into calls on a ScriptHost and turns the results into one-line JSON answers.
 * runScript reads a line, runCommand splits it into Words, and execute finds its entry in
 * kCommands, checks the arguments and calls the handler with a Call. Handlers index their words
 * unchecked, because the count was checked before them. They report bad input by throwing
 * CommandError, which runCommand makes into an answer with "ok" false. The end of the run travels
 * as one bool reference from runScript down to quitRun.
 */
#include "main/Driver.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <istream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>
#include <vector>

#include "app/AppState.h"
#include "app/BookmarkStore.h"
#include "app/ReadingProgress.h"
#include "app/ui/FocusRing.h"
#include "main/Fault.h"
#include "main/NodeReport.h"
#include "platform/NamedKey.h"
#include "platform/common/ResidentMemory.h"
#include "platform/common/SqliteStore.h"
#include "runtime/Clip.h"
#include "runtime/Stage.h"

namespace lectern {

namespace {

// A command that cannot be carried out; its message becomes the answer's "error".
struct CommandError {
    std::string message;
};

// The same text in two forms: args is cut at white space for commands that count their words, and
// rest keeps the inner and trailing spaces for text commands. "type a  b" gives args "a" and "b",
// but rest "a  b" with both spaces.
struct Words {
    std::string command;
    std::vector<std::string> args;
    std::string rest;  // everything after the command word, as typed
};

Words split(const std::string& line) {
    Words w;
    std::istringstream in(line);
    in >> w.command;
    for (std::string word; in >> word;) w.args.push_back(word);
    size_t start = line.find_first_not_of(" \t");
    // On a blank line start is npos, so this search finds nothing either and rest stays empty. The
    // same holds for a command word with nothing after it.
    size_t after = line.find_first_of(" \t", start);
    if (after != std::string::npos) {
        size_t from = line.find_first_not_of(" \t", after);
        if (from != std::string::npos) w.rest = line.substr(from);
    }
    return w;
}

// Takes the whole word or nothing: "1.5x" fails because parsing stops before the x. from_chars
// does accept "inf" and "nan", so the isfinite test is what keeps them from reaching the clock or
// the pointer. It ignores the locale, so the decimal sign is a point on every machine.
double toNumber(const std::string& command, const std::string& word) {
    double v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(v))
        throw CommandError{command + ": not a number '" + word + "'"};
    return v;
}

// Parsing stops at a decimal point, so "3.0" is refused although its value is whole. A number too
// large for an int comes back as an error code and is refused too, not wrapped.
int toInt(const std::string& command, const std::string& word) {
    int v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || end != word.data() + word.size())
        throw CommandError{command + ": not a whole number '" + word + "'"};
    return v;
}

// One hour of virtual time a step: every frame of it is still made, so a mistyped huge number
// would otherwise hold the run for hours with no answer.
constexpr double kLongestStep = 3600 * 1000;
// A swipe's moves are one frame apart: a minute of frames is far more than any gesture.
constexpr int kMostSwipeMoves = 3600;
// Key codes are character codes: Unicode ends here.
constexpr int kLastCharacterCode = 0x10FFFF;

Json ok() { return Json{{"ok", true}}; }

Json timeAnswer(ScriptHost& host) {
    Json j = ok();
    j["t"] = number(host.now());
    return j;
}

// A text argument: the rest of the line, or a JSON string when it starts with a quote (for
// spaces at the ends and escapes).
std::string textArgument(const Words& w) {
    // Text that starts with a quote must be a complete JSON string, with no fallback to the raw
    // text. To type a leading quote itself, a script has to escape it inside a quoted string.
    // Anything after the closing quote other than white space makes the parse fail.
    if (!w.rest.empty() && w.rest.front() == '"') {
        try {
            Json parsed = Json::parse(w.rest);
            if (parsed.is_string()) return parsed.get<std::string>();
        } catch (const Json::exception&) {
        }
        throw CommandError{w.command + ": bad quoted text"};
    }
    return w.rest;
}

// Null stands for no value, for text that is not JSON, for JSON that is not an array and for an
// array with an element that is not a boolean. An empty array is a valid list and stays apart from
// null.
std::optional<std::vector<bool>> boolList(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    // With exceptions off, a failed parse gives a discarded value, which is not an array, so the
    // next test covers bad JSON as well.
    Json parsed = Json::parse(*text, nullptr, false);
    if (!parsed.is_array()) return std::nullopt;
    std::vector<bool> out;
    for (const auto& v : parsed) {
        if (!v.is_boolean()) return std::nullopt;
        out.push_back(v.get<bool>());
    }
    return out;
}

Json soundEvent(const SoundEvent& e) {
    Json j{{"t", number(e.t)}};
    switch (e.kind) {
        case SoundEvent::Kind::Play:
            j["play"] = e.id;
            break;
        case SoundEvent::Kind::Stop:
            j["stop"] = e.id;
            break;
        case SoundEvent::Kind::StopAll:
            j["stopAll"] = true;
            break;
    }
    return j;
}

// The keys after "t" and "kind" depend on the kind, so a script should read "kind" first. A
// share's "image" is its size, such as [320,240], or null when there was none.
Json externalEvent(const ExternalEvent& e) {
    Json j{{"t", number(e.t)}};
    switch (e.kind) {
        case ExternalEvent::Kind::Url:
            j["kind"] = "url";
            j["url"] = e.url;
            j["window"] = e.window;
            break;
        case ExternalEvent::Kind::Share:
            j["kind"] = "share";
            j["message"] = e.message;
            j["link"] = e.link;
            j["image"] = e.hasImage ? Json::array({e.imageWidth, e.imageHeight}) : Json(nullptr);
            break;
        case ExternalEvent::Kind::Mail:
            j["kind"] = "mail";
            j["to"] = e.to;
            j["subject"] = e.subject;
            j["body"] = e.body;
            j["cc"] = e.cc;
            j["bcc"] = e.bcc;
            j["html"] = e.html;
            break;
        case ExternalEvent::Kind::Rate:
            j["kind"] = "rate";
            break;
    }
    return j;
}

Json boolsOrNull(const std::optional<std::vector<bool>>& flags) {
    if (!flags) return nullptr;
    Json list = Json::array();
    for (bool b : *flags) list.push_back(b);
    return list;
}

// Press and release follow each other with no frame asked for between them, unlike swipe, which
// runs a frame before each move.
void tapAt(ScriptHost& host, double x, double y) {
    host.pointerDown(x, y);
    host.pointerUp(x, y);
}

// One command as it runs: its host, its words, and the run's end to set.
struct Call {
    ScriptHost& host;
    const Words& words;
    bool& quit;

    // The index is not checked here. A handler may use it up to the least count of its kCommands
    // entry, and must look at args.size() before reading an optional word, as swipe and describe
    // do.
    const std::string& arg(size_t i) const { return words.args[i]; }
    double number(size_t i) const { return toNumber(words.command, words.args[i]); }
    int whole(size_t i) const { return toInt(words.command, words.args[i]); }
    rt::Stage& stage() const { return host.stage(); }
};

// How many words follow a command's name; a text command takes the rest of the line as typed.
struct Arguments {
    size_t least = 0;
    size_t most = 0;
    bool text = false;
};

constexpr Arguments kNone{};
// Only the text flag counts here: checkArguments asks for a rest that is not empty and does not
// look at the two numbers.
constexpr Arguments kText{1, 1, true};
constexpr Arguments wordCount(size_t least, size_t most) { return {least, most, false}; }

// The handler is a plain function pointer, which lets the table be constexpr. A lambda in the
// table must therefore capture nothing and take what it needs from the Call.
struct Command {
    std::string_view name;
    Arguments arguments;
    std::string_view usage;  // the arguments as a usage line shows them after the name
    Json (*handler)(Call&);
};

Json waitFor(Call& c) {
    double ms = c.number(0);
    if (ms < 0 || ms > kLongestStep)
        throw CommandError{"wait: MS must be from 0 to " + std::to_string(int(kLongestStep))};
    c.host.advance(ms);
    return timeAnswer(c.host);
}

Json runFrames(Call& c) {
    int n = c.whole(0);
    // The same hour as for wait, counted in frames of this stage: at 24 frames a second it is
    // 3600000 * 24 / 1000 = 86400.
    int most = static_cast<int>(kLongestStep * c.stage().fps() / 1000);
    if (n < 0 || n > most)
        throw CommandError{"frames: N must be from 0 to " + std::to_string(most)};
    c.host.frames(n);
    return timeAnswer(c.host);
}

Json tap(Call& c) {
    double x = c.number(0), y = c.number(1);
    // The target is found and its path copied into the answer before the tap is sent. The tap may
    // change the tree, and afterwards the pointer might name a node that has moved or is gone.
    rt::Node* target = c.stage().hitTest(x, y);
    Json j = ok();
    j["target"] = target ? Json(target->path()) : Json(nullptr);
    tapAt(c.host, x, y);
    return j;
}

Json swipe(Call& c) {
    double x1 = c.number(0), y1 = c.number(1);
    double x2 = c.number(2), y2 = c.number(3);
    // The fifth word is optional; without it the swipe makes 6 moves.
    int n = c.words.args.size() > 4 ? c.whole(4) : 6;
    if (n < 1 || n > kMostSwipeMoves)
        throw CommandError{"swipe: N must be from 1 to " + std::to_string(kMostSwipeMoves)};
    c.host.pointerDown(x1, y1);
    for (int i = 1; i <= n; ++i) {
        c.host.frames(1);
        // The cast keeps this from being an integer division, which would give 0 for every move
        // but the last. From x 0 to 100 with N 4 the moves land on 25, 50, 75 and 100, so the last
        // one is already at the end point when the pointer goes up.
        double f = static_cast<double>(i) / n;
        c.host.pointerMove(x1 + (x2 - x1) * f, y1 + (y2 - y1) * f);
    }
    c.host.pointerUp(x2, y2);
    return ok();
}

// The press is sent as coordinates, the middle of the node's bounds on the stage, and not to the
// node itself. Bounds with x 10 and width 40 are pressed at x 30.
Json click(Call& c) {
    rt::Node* node = findNode(c.stage(), c.arg(0));
    if (!node) throw CommandError{"click: no node at '" + c.arg(0) + "'"};
    if (!shownOnStage(*node)) throw CommandError{"click: '" + c.arg(0) + "' is not visible"};
    rt::Rect b = node->stageBounds();
    tapAt(c.host, b.x + b.w / 2, b.y + b.h / 2);
    return ok();
}

Json pressKey(Call& c) {
    // Names are tried before numbers, so a word that is neither gets the error for a bad whole
    // number.
    if (auto named = platform::namedKeyFrom(c.arg(0))) {
        c.host.namedKey(std::string(platform::keyName(*named)));
        return ok();
    }
    int code = c.whole(0);
    if (code < 0 || code > kLastCharacterCode)
        throw CommandError{"key: CODE must be from 0 to " + std::to_string(kLastCharacterCode)};
    c.host.key(code);
    return ok();
}

Json lifeEvent(Call& c) {
    const std::string& event = c.arg(0);
    if (event == "background")
        c.host.background();
    else if (event == "foreground")
        c.host.foreground();
    else if (event == "lowmemory")
        c.host.lowMemory();
    else
        throw CommandError{"app: unknown event '" + event +
                           "' (background, foreground, lowmemory)"};
    return ok();
}

// No PATH is the root, whose own path is empty (as `tap` reports it).
Json describe(Call& c, bool subtree) {
    std::string path = c.words.args.empty() ? "" : c.arg(0);
    rt::Node* node = findNode(c.stage(), path);
    Json j = ok();
    // A missing node is an answer and not an error: "ok" stays true and "exists" is false, so a
    // script can test that something has gone. Only click treats a missing node as a failure.
    j["exists"] = node != nullptr;
    if (node) j.update(describeNode(*node, subtree));
    return j;
}

// Every key is present in each answer; what has no value at the moment, such as an empty label or
// no focus, is written as null.
Json appState(Call& c) {
    app::StateSnapshot s = app::snapshot(c.stage());
    Json j = ok();
    j["LOOPING"] = s.LOOPING;
    j["FRAME_STR"] = s.FRAME_STR;
    j["creditWindow"] = s.creditWindow;
    j["arrBookMe"] = boolsOrNull(s.arrBookMe);
    j["main"] = Json{{"frame", s.mainFrame},
                     {"label", s.mainLabel.empty() ? Json(nullptr) : Json(s.mainLabel)}};
    j["page"] = s.page ? Json(*s.page) : Json(nullptr);
    const std::optional<std::string> focus = app::focusedPath(c.stage());
    j["focus"] = focus ? Json(*focus) : Json(nullptr);
    j["textInput"] = c.host.textInput();
    j["background"] = c.host.inBackground();
    return j;
}

Json sounds(Call& c) {
    SoundReport report = c.host.takeSounds();
    Json events = Json::array();
    for (const auto& e : report.events) events.push_back(soundEvent(e));
    Json j = ok();
    j["playing"] = report.playing;
    j["events"] = std::move(events);
    return j;
}

Json opened(Call& c) {
    Json events = Json::array();
    for (const auto& e : c.host.takeOpened()) events.push_back(externalEvent(e));
    Json j = ok();
    j["events"] = std::move(events);
    return j;
}

Json logLines(Call& c) {
    Json j = ok();
    j["lines"] = c.host.takeLog();
    return j;
}

// What is on disk, read past the app's store, so that a write the app only holds in memory
// does not show.
Json storedFlags(Call& c) {
    // Pending saves are finished before the file is read; in the other order the answer would show
    // the file as it was before them. No store file, no value and a value that is not a list of
    // booleans all answer null.
    app::finishPendingSaves(c.stage());
    std::optional<std::string> value;
    if (auto file = c.host.storeFile())
        value = platform::SqliteStore::readFromDisk(*file, app::BookmarkStore::kKey);
    Json j = ok();
    j[app::BookmarkStore::kKey] = boolsOrNull(boolList(value));
    return j;
}

// The progress the store file keeps, as written (unsaved additions show after `app background`).
Json storedProgress(Call& c) {
    app::finishPendingSaves(c.stage());
    std::optional<std::string> value;
    if (auto file = c.host.storeFile())
        value = platform::SqliteStore::readFromDisk(*file, app::ReadingProgress::kKey);
    // The stored text goes through decode and encode and is not passed on raw, so text that decode
    // refuses shows as null and the answer has the form encode writes.
    auto counts = value ? app::ReadingProgress::decode(*value) : std::nullopt;
    Json j = ok();
    j[app::ReadingProgress::kKey] =
        counts ? Json::parse(app::ReadingProgress::encode(*counts)) : Json(nullptr);
    return j;
}

Json shot(Call& c) {
    std::string error;
    // The file name is the rest of the line, so it may hold spaces. Quotes are not taken off as
    // they are for type; they would become part of the name.
    if (!c.host.shot(c.words.rest, error)) throw CommandError{"shot: " + error};
    return ok();
}

Json stats(Call& c) {
    RunStats s = c.host.stats();
    Json j = ok();
    j["frames"] = s.frames;
    j["draws"] = s.draws;
    j["audioBytes"] = s.audioBytes;
    j["decodes"] = s.decodes;
    j["rss"] = platform::residentBytes();
    j["pixels"] = {{"rasterised", s.rasterised}, {"copied", s.copied}};
    return j;
}

Json quitRun(Call& c) {
    c.host.quit();
    // This only marks the end: the answer still goes back through runCommand, and runScript writes
    // it before its loop sees the flag.
    c.quit = true;
    return ok();
}

// Every command, in the order --help and the README list them.
constexpr Command kCommands[] = {
    {"wait", wordCount(1, 1), "MS", waitFor},
    {"frames", wordCount(1, 1), "N", runFrames},
    {"down", wordCount(2, 2), "X Y",
     [](Call& c) {
         c.host.pointerDown(c.number(0), c.number(1));
         return ok();
     }},
    {"move", wordCount(2, 2), "X Y",
     [](Call& c) {
         c.host.pointerMove(c.number(0), c.number(1));
         return ok();
     }},
    {"up", wordCount(2, 2), "X Y",
     [](Call& c) {
         c.host.pointerUp(c.number(0), c.number(1));
         return ok();
     }},
    {"tap", wordCount(2, 2), "X Y", tap},
    {"swipe", wordCount(4, 5), "X1 Y1 X2 Y2 [N]", swipe},
    {"click", wordCount(1, 1), "PATH", click},
    {"key", wordCount(1, 1), "CODE|NAME", pressKey},
    {"type", kText, "TEXT",
     [](Call& c) {
         c.host.type(textArgument(c.words));
         return ok();
     }},
    {"app", wordCount(1, 1), "background|foreground|lowmemory", lifeEvent},
    {"get", wordCount(0, 1), "[PATH]", [](Call& c) { return describe(c, false); }},
    {"dump", wordCount(0, 1), "[PATH]", [](Call& c) { return describe(c, true); }},
    {"state", kNone, "", appState},
    {"sounds", kNone, "", sounds},
    {"opened", kNone, "", opened},
    {"log", kNone, "", logLines},
    {"store", kNone, "", storedFlags},
    {"progress", kNone, "", storedProgress},
    {"stats", kNone, "", stats},
    {"shot", kText, "FILE", shot},
    {"quit", kNone, "", quitRun},
};

// A command without arguments gets no trailing space: "state", but "wait MS".
std::string usageOf(const Command& command) {
    std::string usage(command.name);
    if (!command.usage.empty()) usage += " " + std::string(command.usage);
    return usage;
}

void checkArguments(const Command& command, const Words& w) {
    const Arguments& a = command.arguments;
    // "swipe 1 2 3" has 3 words where at least 4 are needed, so it fails with "swipe: usage: swipe
    // X1 Y1 X2 Y2 [N]". "type" alone fails because its rest is empty.
    bool fits = a.text ? !w.rest.empty() : w.args.size() >= a.least && w.args.size() <= a.most;
    if (!fits) throw CommandError{w.command + ": usage: " + usageOf(command)};
}

// Names must match exactly, including case. The argument check has to come before the handler,
// which reads its words without looking at their number.
Json execute(ScriptHost& host, const Words& w, bool& quit) {
    for (const Command& command : kCommands) {
        if (command.name != w.command) continue;
        checkArguments(command, w);
        Call call{host, w, quit};
        return command.handler(call);
    }
    throw CommandError{"unknown command '" + w.command + "'"};
}

}  // namespace

// Built from the table that execute searches, so a command added there shows up in the help
// without another change.
std::vector<std::string> commandUsages() {
    std::vector<std::string> usages;
    for (const Command& command : kCommands) usages.push_back(usageOf(command));
    return usages;
}

// Sets quit but does not clear it, so the caller must start it as false. An empty line or a
// comment would be answered as an unknown command; runScript filters them out with isCommand
// first.
std::string runCommand(ScriptHost& host, const std::string& line, bool& quit) {
    Json answer;
    try {
        answer = execute(host, split(line), quit);
    } catch (const CommandError& e) {
        // CommandError is not a std::exception, so it needs its own handler. It is the script's
        // mistake and goes into the answer only, without a line in the log.
        answer = Json{{"ok", false}, {"error", e.message}};
    } catch (const std::exception& e) {
        // A fault inside the app or a service: said once in the log, and the run goes on, as
        // with any bad command.
        std::cerr << faultLine("the app failed in '" + line + "': ", e) << std::endl;
        answer = Json{{"ok", false}, {"error", std::string("failed: ") + e.what()}};
    }
    // Asked after failed commands too, since the app may have requested its exit before the
    // failure.
    if (host.exitRequested()) quit = true;
    // No indent keeps the answer on one line, as the one-answer-a-line protocol needs. Error texts
    // repeat words from the script, which may not be valid UTF-8; by default dump would throw on
    // those bytes, here outside the try, so they are replaced.
    return answer.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Spaces and tabs before the '#' are allowed, so an indented comment is skipped as well.
bool isCommand(const std::string& line) {
    size_t first = line.find_first_not_of(" \t");
    return first != std::string::npos && line[first] != '#';
}

namespace {

// The longest command line read; far beyond any command, and short of what an endless input
// (a device, a pipe that never sends a line's end) would fill memory with.
constexpr std::size_t kLongestLine = 1 << 20;

// One line without its end, of at most kLongestLine bytes. False at the end of the input, or
// with `tooLong` set when the line runs past the limit.
bool readLine(std::istream& in, std::string& line, bool& tooLong) {
    line.clear();
    std::streambuf* buffer = in.rdbuf();
    for (;;) {
        const int c = buffer->sbumpc();
        // A last line without a line end still counts. The next call then meets the end with
        // nothing collected and returns false.
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            return !line.empty();
        }
        if (c == '\n') return true;
        // The limit is tested after the line end, so a line of exactly 1048576 bytes passes and
        // the next byte trips it. tooLong is not cleared here; the caller sets it to false before
        // the first call.
        if (line.size() == kLongestLine) {
            tooLong = true;
            return false;
        }
        line.push_back(static_cast<char>(c));
    }
}

}  // namespace

// The exit code is about the script's form, not its results: failed commands still give 0, and
// only a line past the limit gives 2, after the commands before it have run and been answered.
int runScript(ScriptHost& host, std::istream& in, std::ostream& out) {
    std::string line;
    // The app may have asked to exit while it started; then no line is read at all.
    bool quit = host.exitRequested();
    bool tooLong = false;
    // quit is tested first, so nothing more is read after the end. Otherwise a run fed by an open
    // pipe would wait for a line that may never come.
    while (!quit && readLine(in, line, tooLong)) {
        // Scripts with CRLF line ends leave a carriage return here. It would end up in the rest of
        // a type or shot command, and would make an empty line look like a command.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!isCommand(line)) continue;
        out << runCommand(host, line, quit) << '\n';
        out.flush();
    }
    if (tooLong) {
        std::cerr << "lectern: option --script: a line longer than " << kLongestLine
                  << " bytes; the script is not read further\n";
        return 2;
    }
    return 0;
}

}  // namespace lectern
