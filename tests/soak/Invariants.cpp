#include "tests/soak/Invariants.h"

#include <cmath>

#include "main/NodeReport.h"

namespace soak {

namespace {

std::string pageText(int page) {
    return page < 10 ? "0" + std::to_string(page) : std::to_string(page);
}

bool isTrue(const Json& v) { return v.is_boolean() && v.get<bool>(); }

// A clip of the dump that stands still on its frame.
bool standsStill(const Json& clip) { return member(clip, "playing") == false; }

std::string labelOf(const Json& clip) {
    const Json& label = member(clip, "label");
    return label.is_string() ? label.get<std::string>() : std::string();
}

}  // namespace

std::vector<std::string> Invariants::check(const Step& step, const Observation& before,
                                           const Observation& now) {
    std::vector<std::string> out;
    answered(step, out);
    overlays(now, out);
    pageControls(now, out);
    bookmarks(step, now, out);
    flagChanges(before, now, out);
    sound(step, now, out);
    switches(step, now, out);
    clock(step, out);
    if (_storedAtExit) {
        if (member(now.store, "arrBookMe") != *_storedAtExit)
            out.push_back("restart: the store read " + member(now.store, "arrBookMe").dump() +
                          " after a restart, not the " + _storedAtExit->dump() +
                          " it held at the end");
        _storedAtExit.reset();
    }
    return out;
}

void Invariants::restarted(const Json& stored) {
    _storedAtExit = stored;
    _quiet = false;
}

void Invariants::answered(const Step& step, std::vector<std::string>& out) const {
    if (step.answer.empty()) {
        out.push_back("answer: nothing came back");
        return;
    }
    if (step.answer.find('\n') != std::string::npos) out.push_back("answer: more than one line");
    Json a = Json::parse(step.answer, nullptr, false);
    if (!a.is_object() || !member(a, "ok").is_boolean()) {
        out.push_back("answer: not a JSON object with \"ok\"");
        return;
    }
    bool ok = a["ok"].get<bool>();
    const Json& error = member(a, "error");
    if (!ok && (!error.is_string() || error.get<std::string>().empty()))
        out.push_back("answer: a refusal without an error");
    if (step.wellFormed && !ok)
        out.push_back("answer: a valid command was refused: " + error.dump());
    if (!step.wellFormed && ok) out.push_back("answer: a bad command was carried out");
}

void Invariants::overlays(const Observation& now, std::vector<std::string>& out) const {
    int credits = now.creditsOverlays();
    if (credits > 1) out.push_back("overlays: " + std::to_string(credits) + " credits overlays");
    if (isTrue(member(now.state, "creditWindow")) != (credits > 0))
        out.push_back("overlays: creditWindow says " + member(now.state, "creditWindow").dump() +
                      " with " + std::to_string(credits) + " credits overlays in the tree");
    // The credits overlay and the go-to-page dialog each cover the whole display and take every
    // tap: one at a time. The bookmark window belongs to the page and may lie under either (the
    // back key closes the topmost first).
    if (credits > 0 && now.dialogOpen())
        out.push_back("overlays: the credits overlay and the go-to-page dialog are open together");
    int gates = 0;
    for (const Json& child : member(now.tree, "children"))
        if (member(child, "name") == paths::kGate) ++gates;
    if (gates > 1) out.push_back("overlays: " + std::to_string(gates) + " parent gates");
    // The gate guards what leaves the book: asked from the credits overlay or a page, never from
    // the dialog, which leads nowhere outside and covers everything else.
    if (gates > 0 && now.dialogOpen())
        out.push_back("overlays: the parent gate stands over the go-to-page dialog");
}

void Invariants::pageControls(const Observation& now, std::vector<std::string>& out) const {
    if (!now.onReader()) return;
    int page = now.page(), total = now.pageCount();
    if (page < 1 || page > total)
        out.push_back("page: the content clip stands on frame " + std::to_string(page) + " of " +
                      std::to_string(total));
    if (member(now.state, "page") != page)
        out.push_back("page: state says " + member(now.state, "page").dump() +
                      ", the content clip shows " + std::to_string(page));
    if (const Json* label = now.node(paths::kPageLabel)) {
        const Json& text = member(*label, "text");
        if (text != pageText(page))
            out.push_back("page: the label reads " + text.dump() + " on page " +
                          std::to_string(page));
    }
    if (const Json* prev = now.node("btnPrev");
        prev && isTrue(member(*prev, "visible")) != (page != 1))
        out.push_back("page: previous is " +
                      std::string(isTrue(member(*prev, "visible")) ? "shown" : "hidden") +
                      " on page " + std::to_string(page));
    bool nextShown = page == 1 || page != total;
    if (const Json* next = now.node("btnNext");
        next && isTrue(member(*next, "visible")) != nextShown)
        out.push_back("page: next is " +
                      std::string(isTrue(member(*next, "visible")) ? "shown" : "hidden") +
                      " on page " + std::to_string(page));
}

void Invariants::bookmarks(const Step& step, const Observation& now,
                           std::vector<std::string>& out) const {
    const Json& memory = member(now.state, "arrBookMe");
    if (!memory.is_array()) return;
    if (now.pageCount() > 0 && memory.size() != static_cast<size_t>(now.pageCount()) + 1)
        out.push_back("bookmarks: " + std::to_string(memory.size()) + " flags for " +
                      std::to_string(now.pageCount()) + " pages");
    const Json& disk = member(now.store, "arrBookMe");
    if (!disk.is_array() || disk.size() != memory.size()) {
        out.push_back("bookmarks: the store holds " + disk.dump() + " beside the app's " +
                      memory.dump());
        return;
    }
    // A deleted bookmark stays on disk while its undo is offered (and until the next frame's
    // check once the window has gone): one page set on disk and clear in memory, no more.
    std::vector<size_t> differ;
    for (size_t k = 0; k < memory.size(); ++k)
        if (memory[k] != disk[k]) differ.push_back(k);
    bool held =
        differ.size() == 1 && disk[differ[0]] == true && (now.shown(paths::kUndo) || !step.settled);
    if (!differ.empty() && !held)
        out.push_back("bookmarks: page " + std::to_string(differ[0]) + " is " +
                      memory[differ[0]].dump() + " in the app and " + disk[differ[0]].dump() +
                      " in the store (" + std::to_string(differ.size()) + " pages differ)");

    // The marker follows the flag on the frame after a change, then moves; once it stands still
    // after a frame it shows the stored flag of the page shown.
    const Json* marker = now.node(paths::kMarker);
    int page = now.page();
    if (!step.settled || !marker || !standsStill(*marker) || page < 1 ||
        static_cast<size_t>(page) >= memory.size())
        return;
    std::string label = labelOf(*marker);
    if (label != "gray" && label != "red") {
        out.push_back("bookmarks: the marker stands on frame " + member(*marker, "frame").dump() +
                      ", neither gray nor red");
        return;
    }
    if ((label == "red") != isTrue(memory[page]))
        out.push_back("bookmarks: the marker is " + label + " on page " + std::to_string(page) +
                      ", whose flag is " + memory[page].dump() + " (stored " + disk[page].dump() +
                      ")");
}

void Invariants::flagChanges(const Observation& before, const Observation& now,
                             std::vector<std::string>& out) const {
    const Json& was = member(before.state, "arrBookMe");
    const Json& is = member(now.state, "arrBookMe");
    if (!is.is_array()) return;
    if (!is.empty() && is[0] == true) out.push_back("bookmarks: entry 0, which is no page, is set");
    if (!was.is_array() || was.size() != is.size()) return;
    // A flag changes on the page shown (the ribbon, its key, the window's add and remove), or
    // through the bookmark window's rows: a delete, or the undo that brings it back.
    for (size_t k = 1; k < is.size(); ++k) {
        if (was[k] == is[k]) continue;
        bool set = is[k] == true;
        bool shownPage = now.onReader() && static_cast<size_t>(now.page()) == k;
        bool byWindow = set ? before.shown(paths::kUndo) : before.bookmarkWindowOpen();
        if (!shownPage && !byWindow)
            out.push_back("bookmarks: page " + std::to_string(k) + " was " +
                          (set ? "set" : "cleared") + " while page " + std::to_string(now.page()) +
                          " was shown");
    }
}

void Invariants::sound(const Step& step, const Observation& now, std::vector<std::string>& out) {
    if (step.pause)
        _quiet = true;
    else if (step.input)
        _quiet = false;
    const Json& playing = member(now.sounds, "playing");
    // Every start of a recording silences what played before it.
    if (playing.is_array() && playing.size() > 1)
        out.push_back("sound: " + playing.dump() + " play at once");
    if (_quiet && playing.is_array() && !playing.empty())
        out.push_back("sound: " + playing.dump() + " playing after the pause");
}

void Invariants::switches(const Step& step, const Observation& now,
                          std::vector<std::string>& out) const {
    if (isTrue(member(now.state, "textInput")) && !now.dialogOpen())
        out.push_back("text input: on without the go-to-page dialog");
    if (isTrue(member(now.state, "background")) != step.background)
        out.push_back("background: state says " + member(now.state, "background").dump());
    // The switch sets the flag from the frame it lands on, one displayed frame after the tap.
    const Json* loop = now.node("mcLoop");
    if (step.settled && now.onReader() && loop && standsStill(*loop)) {
        std::string label = labelOf(*loop);
        bool on = label == "on";
        if ((label == "on" || label == "off") && on != isTrue(member(now.state, "LOOPING")))
            out.push_back("loop: the switch shows " + label + ", LOOPING is " +
                          member(now.state, "LOOPING").dump());
    }
}

void Invariants::clock(const Step& step, std::vector<std::string>& out) const {
    if (step.waitMs < 0) return;
    if (std::fabs(step.after - (step.before + step.waitMs)) > 1e-6)
        out.push_back("clock: wait " + std::to_string(step.waitMs) + " moved it from " +
                      std::to_string(step.before) + " to " + std::to_string(step.after));
    Json a = Json::parse(step.answer, nullptr, false);
    if (member(a, "t") != lectern::number(step.after))
        out.push_back("clock: wait answered t " + member(a, "t").dump() + " at " +
                      std::to_string(step.after));
}

}  // namespace soak
