/*
 * Reads automation commands one line at a time, carries each out on a running app through
 * ScriptHost, and answers each with one line of JSON. runScript skips blank and comment lines and
 * passes the rest to runCommand, which splits the line into words, has execute do the work and
 * turns whatever is thrown into a refusal. Bad input travels as CommandError from the small
 * parsing helpers up to runCommand, so one failed command does not end the script. The quit flag
 * is shared down the chain: it is only ever raised, by the quit command or by the app asking to
 * exit, and it stops the loop after the current answer is written.
 */
#include "main/Driver.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <istream>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <vector>

#include "app/AppState.h"
#include "main/Fault.h"
#include "main/NodeReport.h"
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

// The same text is held twice: args for commands that take separate words, rest for type and shot,
// whose text or file name may contain spaces.
struct Words {
    std::string command;
    std::vector<std::string> args;
    std::string rest;  // everything after the command word, as typed
};

// For "type  a  b " the command is "type", args are "a" and "b", and rest is "a  b ", with inner
// and trailing blanks kept.
Words split(const std::string& line) {
    Words w;
    std::istringstream in(line);
    in >> w.command;
    for (std::string word; in >> word;) w.args.push_back(word);
    size_t start = line.find_first_not_of(" \t");
    size_t after = line.find_first_of(" \t", start);
    // A line of one word, such as "state", has no blank after it, and one followed only by blanks
    // has nothing to start from; both leave rest empty, which type and shot report as missing
    // text.
    if (after != std::string::npos) {
        size_t from = line.find_first_not_of(" \t", after);
        if (from != std::string::npos) w.rest = line.substr(from);
    }
    return w;
}

// The whole word must be consumed, so "5px" and "+5" are refused while "1e3" reads as 1000.
// from_chars also accepts "inf" and "nan", hence the isfinite test: a NaN would slip past range
// checks like the one in wait, since every comparison with it is false.
double toNumber(const std::string& command, const std::string& word) {
    double v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(v))
        throw CommandError{command + ": not a number '" + word + "'"};
    return v;
}

// "6.0" is refused because reading stops at the point, and a number too large for int is refused
// through ec, with the same message, instead of wrapping.
int toInt(const std::string& command, const std::string& word) {
    int v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || end != word.data() + word.size())
        throw CommandError{command + ": not a whole number '" + word + "'"};
    return v;
}

// Both bounds are inclusive. Commands call this before they index args, so w.args[0] and the like
// exist by the time they are used.
void expectArgs(const Words& w, size_t least, size_t most, const char* usage) {
    if (w.args.size() < least || w.args.size() > most)
        throw CommandError{w.command + ": usage: " + usage};
}

// One hour of virtual time a step: every frame of it is still made, so a mistyped huge number
// would otherwise hold the run for hours with no answer.
constexpr double kLongestStep = 3600 * 1000;
// A swipe's moves are one frame apart: a minute of frames is far more than any gesture.
constexpr int kMostSwipeMoves = 3600;
// Key codes are character codes: Unicode ends here.
constexpr int kLastCharacterCode = 0x10FFFF;

Json ok() { return Json{{"ok", true}}; }

// The clock is read when this is called, so wait and frames must call it after their step for "t"
// to be the time reached.
Json timeAnswer(ScriptHost& host) {
    Json j = ok();
    j["t"] = number(host.now());
    return j;
}

// A text argument: the rest of the line, or a JSON string when it starts with a quote (for
// spaces at the ends and escapes).
std::string textArgument(const Words& w) {
    // Text that itself begins with a quote has to be given as a JSON string. Anything after the
    // closing quote makes the parse throw, so it is refused and not typed literally.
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

// "[false,true]" gives two flags and "[]" an empty list. A missing value, text that is not JSON,
// something other than an array, or a single element that is not a boolean gives nullopt for the
// whole list, never a partial one.
std::optional<std::vector<bool>> boolList(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    Json parsed = Json::parse(*text, nullptr, false);
    if (!parsed.is_array()) return std::nullopt;
    std::vector<bool> out;
    for (const auto& v : parsed) {
        if (!v.is_boolean()) return std::nullopt;
        out.push_back(v.get<bool>());
    }
    return out;
}

// The kind of event is told by which key is present beside "t": play and stop carry the sound's
// id, stopAll just true.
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

// Unlike a sound event, this names its kind in "kind", and the other keys depend on it; a reader
// must look at "kind" first.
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

// Keeps "no list" (null) apart from "an empty list" ([]) in the answer.
Json boolsOrNull(const std::optional<std::vector<bool>>& flags) {
    if (!flags) return nullptr;
    Json list = Json::array();
    for (bool b : *flags) list.push_back(b);
    return list;
}

// No frame is requested between press and release, so a tap by itself does not advance the
// script's time.
void tapAt(ScriptHost& host, double x, double y) {
    host.pointerDown(x, y);
    host.pointerUp(x, y);
}

// Each branch checks its arguments before it acts on the host, so a command refused for its
// arguments leaves the app as it was. A new command should keep that order and throw CommandError
// for a refusal.
Json execute(ScriptHost& host, const Words& w, bool& quit) {
    const std::string& c = w.command;
    rt::Stage& stage = host.stage();
    if (c == "wait") {
        expectArgs(w, 1, 1, "wait MS");
        double ms = toNumber(c, w.args[0]);
        if (ms < 0 || ms > kLongestStep)
            throw CommandError{"wait: MS must be from 0 to " + std::to_string(int(kLongestStep))};
        host.advance(ms);
        return timeAnswer(host);
    }
    if (c == "frames") {
        expectArgs(w, 1, 1, "frames N");
        int n = toInt(c, w.args[0]);
        // The same hour as wait allows, counted in frames: at 25 frames a second, 3600000 * 25 /
        // 1000 = 90000.
        int most = static_cast<int>(kLongestStep * host.stage().fps() / 1000);
        if (n < 0 || n > most)
            throw CommandError{"frames: N must be from 0 to " + std::to_string(most)};
        host.frames(n);
        return timeAnswer(host);
    }
    if (c == "down" || c == "move" || c == "up") {
        expectArgs(w, 2, 2, (c + " X Y").c_str());
        double x = toNumber(c, w.args[0]), y = toNumber(c, w.args[1]);
        if (c == "down")
            host.pointerDown(x, y);
        else if (c == "move")
            host.pointerMove(x, y);
        else
            host.pointerUp(x, y);
        return ok();
    }
    if (c == "tap") {
        expectArgs(w, 2, 2, "tap X Y");
        double x = toNumber(c, w.args[0]), y = toNumber(c, w.args[1]);
        // The target and its path are taken before the tap, because handling the tap may change or
        // remove the node. Where nothing is hit the tap is still sent and "target" is null.
        rt::Node* target = stage.hitTest(x, y);
        Json j = ok();
        j["target"] = target ? Json(target->path()) : Json(nullptr);
        tapAt(host, x, y);
        return j;
    }
    if (c == "swipe") {
        expectArgs(w, 4, 5, "swipe X1 Y1 X2 Y2 [N]");
        double x1 = toNumber(c, w.args[0]), y1 = toNumber(c, w.args[1]);
        double x2 = toNumber(c, w.args[2]), y2 = toNumber(c, w.args[3]);
        int n = w.args.size() > 4 ? toInt(c, w.args[4]) : 6;
        if (n < 1 || n > kMostSwipeMoves)
            throw CommandError{"swipe: N must be from 1 to " + std::to_string(kMostSwipeMoves)};
        host.pointerDown(x1, y1);
        // Each move follows one frame, so the app sees the pointer travel over time. "swipe 0 0
        // 100 0 4" moves to 25, 50, 75 and 100; at i == n the fraction is exactly 1, so the last
        // move reaches the point where the pointer is released. N of at least 1 also keeps the
        // division valid.
        for (int i = 1; i <= n; ++i) {
            host.frames(1);
            double f = static_cast<double>(i) / n;
            host.pointerMove(x1 + (x2 - x1) * f, y1 + (y2 - y1) * f);
        }
        host.pointerUp(x2, y2);
        return ok();
    }
    if (c == "click") {
        expectArgs(w, 1, 1, "click PATH");
        rt::Node* node = findNode(stage, w.args[0]);
        if (!node) throw CommandError{"click: no node at '" + w.args[0] + "'"};
        if (!shownOnStage(*node)) throw CommandError{"click: '" + w.args[0] + "' is not visible"};
        // The tap goes to the stage point at the middle of the node's bounds, not to the node
        // itself: with x 100 and width 50 it lands at 125.
        rt::Rect b = node->stageBounds();
        tapAt(host, b.x + b.w / 2, b.y + b.h / 2);
        return ok();
    }
    if (c == "key") {
        expectArgs(w, 1, 1, "key CODE|NAME");
        static const std::set<std::string> kNames = {"back", "escape", "enter",    "space",
                                                     "left", "right",  "up",       "down",
                                                     "home", "pageup", "pagedown", "f11"};
        // Names are tried before numbers. A digit is a code and not a character, so "key 13" sends
        // code 13, and an unlisted name fails in toInt as not a whole number.
        if (kNames.count(w.args[0])) {
            host.namedKey(w.args[0]);
            return ok();
        }
        int code = toInt(c, w.args[0]);
        if (code < 0 || code > kLastCharacterCode)
            throw CommandError{"key: CODE must be from 0 to " + std::to_string(kLastCharacterCode)};
        host.key(code);
        return ok();
    }
    if (c == "type") {
        // The test is on the raw text, so a quoted empty string passes it and types nothing, while
        // a bare "type" is refused.
        if (w.rest.empty()) throw CommandError{"type: usage: type TEXT"};
        host.type(textArgument(w));
        return ok();
    }
    if (c == "get" || c == "dump") {
        // No PATH is the root, whose own path is empty (as `tap` reports it).
        expectArgs(w, 0, 1, c == "get" ? "get [PATH]" : "dump [PATH]");
        std::string path = w.args.empty() ? "" : w.args[0];
        rt::Node* node = findNode(stage, path);
        Json j = ok();
        // A missing node is an answer here, with "exists" false and "ok" true, so a script can ask
        // whether something is there; click treats the same case as an error.
        j["exists"] = node != nullptr;
        if (node) j.update(describeNode(*node, c == "dump"));
        return j;
    }
    if (c == "state") {
        expectArgs(w, 0, 0, "state");
        app::StateSnapshot s = app::snapshot(stage);
        Json j = ok();
        j["LOOPING"] = s.LOOPING;
        j["FRAME_STR"] = s.FRAME_STR;
        j["creditWindow"] = s.creditWindow;
        j["arrBookMe"] = boolsOrNull(s.arrBookMe);
        j["main"] = Json{{"frame", s.mainFrame},
                         {"label", s.mainLabel.empty() ? Json(nullptr) : Json(s.mainLabel)}};
        j["page"] = s.page ? Json(*s.page) : Json(nullptr);
        j["textInput"] = host.textInput();
        j["background"] = host.inBackground();
        return j;
    }
    if (c == "app") {
        expectArgs(w, 1, 1, "app background|foreground|lowmemory");
        if (w.args[0] == "background")
            host.background();
        else if (w.args[0] == "foreground")
            host.foreground();
        else if (w.args[0] == "lowmemory")
            host.lowMemory();
        else
            throw CommandError{"app: unknown event '" + w.args[0] +
                               "' (background, foreground, lowmemory)"};
        return ok();
    }
    if (c == "sounds") {
        expectArgs(w, 0, 0, "sounds");
        SoundReport report = host.takeSounds();
        Json events = Json::array();
        for (const auto& e : report.events) events.push_back(soundEvent(e));
        Json j = ok();
        j["playing"] = report.playing;
        j["events"] = std::move(events);
        return j;
    }
    if (c == "opened") {
        expectArgs(w, 0, 0, "opened");
        Json events = Json::array();
        for (const auto& e : host.takeOpened()) events.push_back(externalEvent(e));
        Json j = ok();
        j["events"] = std::move(events);
        return j;
    }
    if (c == "log") {
        expectArgs(w, 0, 0, "log");
        Json j = ok();
        j["lines"] = host.takeLog();
        return j;
    }
    if (c == "store") {
        expectArgs(w, 0, 0, "store");
        std::optional<std::string> value;
        // The value comes from the store's file, whereas state reports the app's own snapshot.
        // With no file the value stays empty and the answer is null, the same as for content that
        // is not a list of booleans.
        if (auto file = host.storeFile())
            value = platform::SqliteStore::readFromDisk(*file, "arrBookMe");
        Json j = ok();
        j["arrBookMe"] = boolsOrNull(boolList(value));
        return j;
    }
    if (c == "shot") {
        if (w.rest.empty()) throw CommandError{"shot: usage: shot FILE"};
        std::string error;
        // The file name is the rest of the line as typed: spaces are kept, and quotes are not
        // interpreted as they are for type.
        if (!host.shot(w.rest, error)) throw CommandError{"shot: " + error};
        return ok();
    }
    if (c == "stats") {
        expectArgs(w, 0, 0, "stats");
        RunStats s = host.stats();
        Json j = ok();
        j["frames"] = s.frames;
        j["draws"] = s.draws;
        j["audioBytes"] = s.audioBytes;
        j["decodes"] = s.decodes;
        j["rss"] = platform::residentBytes();
        return j;
    }
    if (c == "quit") {
        expectArgs(w, 0, 0, "quit");
        // The host is told and the caller's flag raised, yet the command still returns its answer,
        // so runScript writes it before the loop ends.
        host.quit();
        quit = true;
        return ok();
    }
    throw CommandError{"unknown command '" + c + "'"};
}

}  // namespace

std::string runCommand(ScriptHost& host, const std::string& line, bool& quit) {
    Json answer;
    try {
        answer = execute(host, split(line), quit);
    } catch (const CommandError& e) {
        answer = Json{{"ok", false}, {"error", e.message}};
    } catch (const std::exception& e) {
        // A fault inside the app or a service: said once in the log, and the run goes on, as
        // with any bad command.
        std::cerr << faultLine("the app failed in '" + line + "': ", e) << std::endl;
        answer = Json{{"ok", false}, {"error", std::string("failed: ") + e.what()}};
    }
    // Checked after failures too, since a tap or a frame may have led the app to ask for its end
    // even if the command then threw.
    if (host.exitRequested()) quit = true;
    // Without indentation the JSON stays on one line, line breaks inside strings being escaped.
    // Error messages echo the typed words, which may be invalid UTF-8; the replace handler
    // substitutes such bytes, where the default would throw, here outside the try.
    return answer.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A # counts only as the first character after leading blanks: "wait 5 # pause" is a command,
// refused for having too many words.
bool isCommand(const std::string& line) {
    size_t first = line.find_first_not_of(" \t");
    return first != std::string::npos && line[first] != '#';
}

int runScript(ScriptHost& host, std::istream& in, std::ostream& out) {
    std::string line;
    bool quit = host.exitRequested();
    while (!quit && std::getline(in, line)) {
        // Lines ending in CR LF keep the CR after getline. Left in, it would become part of the
        // text for type or the file name for shot, and an empty line would count as a command.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!isCommand(line)) continue;
        out << runCommand(host, line, quit) << '\n';
        // Flushed after each answer so a program that waits for it before sending its next line
        // does not hang.
        out.flush();
    }
    // Failed commands do not change the result; they are told only by "ok" in their answers.
    return 0;
}

}  // namespace lectern
