/*
 * Turns taps on the book's recorded items into picks for a recorder, and runs that recorder.
 * enter() creates the mode the session owns; install() swaps the session's audio for a Catcher and
 * the stage's frame sound for a hook, and both hand the sound id to picked(), which opens the bar.
 * From there record(), frame() and stop() gather samples in _take, listen() tries them out and
 * keep() hands them to the voices service. A running trial is ended before the item changes or the
 * take is dropped. uninstall() puts the host's own services back.
 */
#include "app/record/VoiceMode.h"

#include <cmath>
#include <cstdio>

#include "app/Lectern.h"
#include "app/Session.h"
#include "app/record/Controls.h"
#include "app/timeline/ExerciseButton.h"
#include "app/timeline/LetterDrill.h"
#include "app/timeline/TapPanel.h"
#include "runtime/Stage.h"

namespace app {

namespace {

constexpr const char* kFrameKey = "VoiceMode.frame";
constexpr const char* kTapKey = "VoiceMode.tap";
constexpr double kBarTop = 900;
constexpr double kMeterWidth = 420;
constexpr int kMarkEveryFrames = 12;  // the marks follow a scrolled list a few times a second

// The recording a panel's button plays: its number as the label on its holder's reel.
std::string panelRecording(const rt::Node& button) {
    // Climbs to the nearest TapPanel; the reel is looked up beside it, as a child of the panel's
    // parent. A button "btn3" gives the label "_3", and a reel whose symbol is "Reel" then gives
    // "Reel:_3". An empty result means that no reel or no such label was found.
    const rt::Node* at = button.parent();
    while (at && !dynamic_cast<const TapPanel*>(at)) at = at->parent();
    const rt::Node* holder = at ? at->parent() : nullptr;
    auto* reel = holder ? dynamic_cast<const rt::Clip*>(holder->childByName("mcSound1")) : nullptr;
    std::string number = button.name();
    if (number.rfind("btn", 0) == 0) number.erase(0, 3);
    const std::string label = "_" + number;
    if (!reel || reel->frameOfLabel(label) == 0) return {};
    return reel->symbol() + ":" + label;
}

// Narrows the "clickHandler" test in findItems(): a listener under that key counts as an item only
// somewhere below a LetterDrill.
bool insideDrill(const rt::Node& node) {
    for (const rt::Node* at = node.parent(); at; at = at->parent())
        if (dynamic_cast<const LetterDrill*>(at)) return true;
    return false;
}

// Visibility is kept per node, so a node that is itself visible still does not show when an
// ancestor is hidden.
bool shown(const rt::Node& node) {
    for (const rt::Node* at = &node; at; at = at->parent())
        if (!at->visible()) return false;
    return true;
}

// Every item on the screen that plays a recording, with the recording when it is known
// before the tap (a drill's tiles are dealt anew on every visit: theirs is known at the tap).
void findItems(rt::Node& node, std::vector<std::pair<rt::Node*, std::string>>& out) {
    // A hidden node cuts off its whole subtree. The tests below are exclusive, so a node is listed
    // once at most, but the children of a listed item are still searched.
    if (!node.visible()) return;
    using rt::EventType;
    if (node.hasEventListener(EventType::Click, "playBtnHandler"))
        out.emplace_back(&node, panelRecording(node));
    else if (dynamic_cast<ExerciseButton*>(&node))
        out.emplace_back(&node, "Excercise");
    else if (node.hasEventListener(EventType::Click, "clickHandler") && insideDrill(node))
        out.emplace_back(&node, std::string());
    for (const auto& child : node.children()) findItems(*child, out);
}

// Draws from back to front around the origin. Without a recording the face is white and the
// microphone takes the ring's colour; with one the face is filled and the microphone is white, on
// orange instead of the accent when the recording is stale. A needed item gets a yellow disc of
// radius 25 below the ring of 19, so a rim 6 wide shows.
std::shared_ptr<rt::Shape> mark(platform::OwnVoices::Held held, bool needed) {
    using Held = platform::OwnVoices::Held;
    auto shape = std::make_shared<rt::Shape>();
    rt::Color ring = held == Held::Stale ? rt::Color{0.85, 0.55, 0.10, 1} : controls::kAccent;
    if (needed) shape->drawCircle(0, 0, 25, {0.98, 0.78, 0.20, 1});
    rt::Color face = held == Held::None ? rt::Color{1, 1, 1, 1} : ring;
    rt::Color body = held == Held::None ? ring : rt::Color{1, 1, 1, 1};
    shape->drawCircle(0, 0, 19, ring);
    shape->drawCircle(0, 0, 16, face);
    shape->drawRect(-5, -11, 10, 15, body, 5);  // the capsule
    rt::ShapeItem stand;
    stand.type = rt::ShapeItem::Type::Line;
    // Pairs of x and y: an open cradle from the capsule's left side down to 0, 8 and up to its
    // right side. The foot below copies this item's stroke and runs from 0, 8 to 0, 12.
    stand.points = {-7, 0, -7, 3, 0, 8, 7, 3, 7, 0};
    stand.closed = false;
    stand.stroke.kind = rt::Paint::Kind::Solid;
    stand.stroke.color = body;
    stand.lineWidth = 2;
    shape->addItem(stand);
    rt::ShapeItem foot = stand;
    foot.points = {0, 8, 0, 12};
    shape->addItem(foot);
    return shape;
}

}  // namespace

// Stands in for the host's audio while the mode is on: a play is a pick, the rest goes through.
class VoiceMode::Catcher : public platform::Audio {
  public:
    Catcher(platform::Audio& audio, std::weak_ptr<VoiceMode> mode)
        : _audio(audio), _mode(std::move(mode)) {}
    // Nothing is started on the host, so the caller gets -1 instead of a channel.
    int play(const std::string& soundId) override {
        if (auto mode = _mode.lock()) mode->picked(soundId);
        return -1;
    }
    void stop(int channel) override { _audio.stop(channel); }
    void stopAll() override { _audio.stopAll(); }
    bool isPlaying(int channel) const override { return _audio.isPlaying(channel); }
    void prepare(const std::vector<std::string>& ids) override { _audio.prepare(ids); }
    void releaseMemory() override { _audio.releaseMemory(); }
    uint64_t decodedBytes() const override { return _audio.decodedBytes(); }
    uint64_t decodes() const override { return _audio.decodes(); }

  private:
    platform::Audio& _audio;
    // Weak because the mode owns the catcher: a strong pointer back would keep both alive for
    // good.
    std::weak_ptr<VoiceMode> _mode;
};

VoiceMode::VoiceMode(Session& session) : _session(session) {}

VoiceMode::~VoiceMode() { uninstall(); }

VoiceMode* VoiceMode::current(const Session& session) { return session.voiceMode.get(); }

// A mode that is already on counts as success and is not installed twice. The root and its stage
// are checked here because install() uses them without a test of its own.
bool VoiceMode::enter(Session& session) {
    if (session.voiceMode) return true;
    const platform::Services& s = session.services;
    rt::Clip* root = session.mainTimeline();
    if (!s.capture || !s.capture->available() || !s.voices || !s.audio || !root || !root->stage()) {
        session.log("voice: no microphone on this device; recording is off");
        return false;
    }
    // Construction and install() are separate steps: install() calls weak_from_this(), which
    // yields an empty pointer until a shared_ptr owns the object.
    session.voiceMode = std::make_shared<VoiceMode>(session);
    session.voiceMode->install();
    session.log("voice: recording mode on");
    return true;
}

void VoiceMode::leave(Session& session) {
    if (!session.voiceMode) return;
    // Moved out first, so the session already reads as out of the mode while uninstall() runs, and
    // the local pointer keeps the object alive until that is done.
    auto mode = std::move(session.voiceMode);
    mode->uninstall();
    session.log("voice: recording mode off");
}

// Works one step at a time: with the bar open the first press closes it and the second leaves the
// mode.
bool VoiceMode::backKey(Session& session) {
    VoiceMode* mode = current(session);
    if (!mode) return false;
    if (mode->_bar && mode->_bar->visible())
        mode->closeBar();
    else
        leave(session);
    return true;
}

void VoiceMode::install() {
    rt::Clip* root = _session.mainTimeline();
    _stage = root->stage();
    // The mode starts in silence: whatever plays, the loop among it, stops.
    if (Lectern* main = _session.getInstance()) main->stopAllSound();
    // The host's audio is remembered before the swap, both for uninstall() and because listen()
    // has to play through it.
    _audio = _session.services.audio;
    _catcher = std::make_unique<Catcher>(*_audio, weak_from_this());
    _session.services.audio = _catcher.get();
    _frameSound = _stage->playFrameSound;
    std::weak_ptr<VoiceMode> weak = weak_from_this();
    // Frame sounds do not pass through the audio service, so they need a hook of their own. It
    // holds the mode weakly, as the stage can outlive it.
    _stage->playFrameSound = [weak](const std::string& id) {
        if (auto mode = weak.lock()) mode->picked(id);
    };

    using namespace controls;
    // Over the title of the top bar, between its controls, so that no item of a page is covered.
    const double top = 6 + _session.services.safeArea.top;
    _layer = std::make_shared<rt::Clip>();
    _layer->setName("mcVoiceMode");
    _marks = std::make_shared<rt::Clip>();
    _marks->setName("mcVoiceMarks");
    _layer->addChild(_marks);
    auto banner = std::make_shared<rt::Clip>();
    banner->setName("mcVoiceBanner");
    banner->addChild(panel(228, top, 406, 92, {1, 1, 1, 1}));
    banner->addChild(label("txtVoiceBanner", "Recording mode:\ntap an item", 240, top, 250, 92, 22,
                           kAccent, false, true));
    auto done = button("btnVoiceModeDone", "Done", 496, top + 2, 130, 88, kAccent);
    onTap(*done, kTapKey, [weak] {
        if (auto mode = weak.lock()) leave(mode->_session);
    });
    banner->addChild(done);
    _layer->addChild(banner);
    // Added after the children the root already has, so the layer lies over them.
    root->addChild(_layer);
    _stage->addEnterFrame(kFrameKey, _layer->weak(), [weak] {
        if (auto mode = weak.lock()) mode->frame();
    });
    // Draws the first marks at once; frame() would only do so after 12 frames.
    refreshMarks();
}

// Runs twice on an ordinary leave, from leave() and again from the destructor. Each step tests or
// clears what it undoes, so the second run finds nothing left.
void VoiceMode::uninstall() {
    if (_recording && _session.services.capture) _session.services.capture->stop();
    endTrial();
    _recording = false;
    // Only while the layer is still on the stage: at the app's end the stage may be gone first.
    if (rt::Stage* stage = _layer ? _layer->stage() : nullptr) {
        stage->removeEnterFrame(kFrameKey);
        stage->playFrameSound = _frameSound;
    }
    // The service is a plain pointer, so it must point back to the host's audio before the catcher
    // is destroyed. If something else has taken the catcher's place since, that stays.
    if (_catcher && _session.services.audio == _catcher.get()) _session.services.audio = _audio;
    _catcher.reset();
    if (_layer && _layer->parent()) _layer->removeFromParent();
    _layer.reset();
    _stage = nullptr;
}

// Reached from the Catcher and from the stage's hook. A new pick, even of the same item, drops a
// take that was not kept.
void VoiceMode::picked(const std::string& soundId) {
    if (_recording) return;  // a tap during a capture does not change what is recorded
    // Must come before _item changes, since endTrial() names the item on trial by it.
    endTrial();
    _item = soundId;
    _take.clear();
    _status.clear();
    std::weak_ptr<VoiceMode> weak = weak_from_this();
    // The item's own tap has moved a reel or lit a card; put out after it has finished.
    if (_session.services.post)
        _session.services.post([weak] {
            if (auto mode = weak.lock())
                if (Lectern* main = mode->_session.getInstance()) main->stopAllSound();
        });
    _session.log("voice: picked " + soundId);
    showBar();
}

// The bar is built on the first pick and from then on only shown and hidden. refreshBar() finds
// its parts by the names given here, so a name changed in one place must change in the other.
void VoiceMode::showBar() {
    using namespace controls;
    if (!_bar) {
        std::weak_ptr<VoiceMode> weak = weak_from_this();
        // Ties a control to a member function. The mode owns the bar and the bar its controls, so
        // the handler keeps only a weak pointer; a strong one would close a circle.
        auto wire = [weak](const std::shared_ptr<rt::Clip>& control, void (VoiceMode::*fn)()) {
            onTap(*control, kTapKey, [weak, fn] {
                if (auto mode = weak.lock()) ((*mode).*fn)();
            });
            return control;
        };
        // The panel is 414 high, so with no inset it runs from 900 to 1314; a bottom inset lifts
        // the whole bar by its size.
        const double y = kBarTop - _session.services.safeArea.bottom;
        _bar = std::make_shared<rt::Clip>();
        _bar->setName("mcVoiceBar");
        _bar->addChild(panel(20, y, 710, 414, {1, 1, 1, 0.97}));
        // The item's Arabic apart from the English, each laid out in its own direction.
        auto arabic = label("txtVoiceItem", "", 40, y + 10, 150, 80, 44, kInk, true);
        rt::TextStyle style = arabic->style();
        style.font = "Amiri";
        arabic->setStyle(style);
        _bar->addChild(arabic);
        _bar->addChild(label("txtVoiceHeld", "", 200, y + 20, 380, 68, 26, kInk));
        _bar->addChild(wire(button("btnVoiceCloseBar", "Close", 590, y + 10, 120, 88, kMuted),
                            &VoiceMode::closeBar));
        _bar->addChild(panel(40, y + 116, kMeterWidth, 26, {0.88, 0.88, 0.88, 1}, 8));
        // Lies exactly over the grey track. refreshBar() sets its horizontal scale from 0 to 1, so
        // at 0.5 it covers 210 of the 420 units.
        auto level = panel(40, y + 116, kMeterWidth, 26, {0.25, 0.65, 0.30, 1}, 8);
        level->setName("mcVoiceLevel");
        level->setScaleX(0);
        _bar->addChild(level);
        _bar->addChild(label("txtVoiceTime", "", 480, y + 104, 230, 50, 24, kInk));
        _bar->addChild(label("txtVoiceStatus", "", 40, y + 150, 670, 50, 22, kAccent, false, true));
        _bar->addChild(wire(button("btnVoiceRecord", "Record", 40, y + 210, 210, 88, kAccent),
                            &VoiceMode::record));
        _bar->addChild(
            wire(button("btnVoiceStop", "Stop", 270, y + 210, 210, 88, kInk), &VoiceMode::stop));
        _bar->addChild(
            wire(button("btnVoiceListen", "Listen", 500, y + 210, 210, 88), &VoiceMode::listen));
        _bar->addChild(
            wire(button("btnVoiceKeep", "Keep", 40, y + 310, 210, 88, kCalm), &VoiceMode::keep));
        // Redo is record() under another caption: the old take goes once the new capture has
        // started.
        _bar->addChild(
            wire(button("btnVoiceRedo", "Redo", 270, y + 310, 210, 88, kCalm), &VoiceMode::record));
        _bar->addChild(wire(button("btnVoiceBook", "Book's voice", 500, y + 310, 210, 88, kMuted),
                            &VoiceMode::useBooksVoice));
        _layer->addChild(_bar);
    }
    _bar->setVisible(true);
    refreshBar();
}

// Closing discards a take that was not kept. A running capture is stopped first and the trial
// ended while _item still names it; with _item empty, record(), listen(), keep() and
// useBooksVoice() then do nothing.
void VoiceMode::closeBar() {
    if (_recording) stop();
    endTrial();
    if (_bar) _bar->setVisible(false);
    _item.clear();
    _take.clear();
}

void VoiceMode::record() {
    platform::Capture* capture = _session.services.capture;
    if (_item.empty() || _recording || !capture) return;
    endTrial();
    // Nothing may sound into the microphone.
    if (Lectern* main = _session.getInstance()) main->stopAllSound();
    std::string why;
    // A start that fails leaves the earlier take as it was, since _take is cleared only further
    // down; the reason goes to the log and to the status line.
    if (!capture->start(why)) {
        _session.log("voice: " + why);
        say(why);
        return;
    }
    _take.clear();
    // Read once the capture runs; it turns sample counts into seconds and goes with the take to
    // trial() and keep().
    _rate = capture->rate();
    _recording = true;
    _status = "Recording: say the item, then Stop";
    _session.log("voice: recording " + _item);
    refreshBar();
}

void VoiceMode::stop() {
    platform::Capture* capture = _session.services.capture;
    if (!_recording || !capture) return;
    // Fetches the samples that arrived since the last frame() before the capture is stopped, so
    // the end of the word is part of the take.
    auto rest = capture->take();
    _take.insert(_take.end(), rest.begin(), rest.end());
    capture->stop();
    _recording = false;
    _level = 0;
    _status = "Keep it, or Redo";
    refreshBar();
}

// A take not yet kept is heard as it would be kept; without one, the item's voice as it stands.
void VoiceMode::listen() {
    if (_item.empty() || _recording || !_audio) return;
    if (Lectern* main = _session.getInstance()) main->stopAllSound();
    platform::OwnVoices* voices = _session.services.voices;
    // The trial is opened once per take: a second Listen finds _trying set and just plays again. A
    // refused take plays nothing and leaves _trying unset, so the next Listen asks anew.
    if (!_take.empty() && voices && !_trying) {
        auto outcome = voices->trial(_item, _take, _rate);
        if (!outcome.kept) return say("Cannot be kept (" + outcome.reason + "): Redo");
        _trying = true;
    }
    // Goes to the host's audio directly. The session's service is the Catcher, which would treat
    // this as a new pick and drop the take.
    _audio->play(_item);
}

// Does nothing when no trial is open, so callers need not check. Call it while _item is still the
// item that was tried.
void VoiceMode::endTrial() {
    if (!_trying) return;
    _trying = false;
    if (platform::OwnVoices* voices = _session.services.voices) voices->endTrial(_item);
}

void VoiceMode::keep() {
    platform::OwnVoices* voices = _session.services.voices;
    if (_item.empty() || _recording || !voices) return;
    if (_take.empty()) return say("Record first, then Keep");
    endTrial();
    auto outcome = voices->keep(_item, _take, _rate);
    // Dropped whatever the outcome, so a second Keep asks for a new recording first.
    _take.clear();
    _status =
        outcome.kept ? "Kept: this item now plays your voice" : "Not kept (" + outcome.reason + ")";
    refreshBar();
    // Redrawn now, so the item's mark changes together with the status instead of up to 12 frames
    // later.
    refreshMarks();
}

// Removes the kept recording only. A take still waiting in _take is not cleared, so Keep can store
// it afterwards.
void VoiceMode::useBooksVoice() {
    platform::OwnVoices* voices = _session.services.voices;
    if (_item.empty() || _recording || !voices) return;
    endTrial();
    voices->remove(_item);
    _status = "The book's voice again";
    refreshBar();
    refreshMarks();
}

void VoiceMode::say(const std::string& text) {
    _status = text;
    refreshBar();
}

// Runs on every stage frame. While recording it moves new samples into _take and updates the
// meter; a frame that brings no samples leaves the level where it was.
void VoiceMode::frame() {
    if (_recording) {
        platform::Capture* capture = _session.services.capture;
        auto part = capture ? capture->take() : std::vector<int16_t>{};
        if (!part.empty()) {
            double sum = 0;
            for (int16_t s : part) sum += static_cast<double>(s) * s;
            // The root mean square against full scale, in decibels. A value of 3276.7 gives -20 dB
            // and a level of about 0.67. The 1e-9 keeps the logarithm finite in silence: that
            // gives -180 dB, which the clamp turns into 0.
            double db =
                20 * std::log10(std::sqrt(sum / static_cast<double>(part.size())) / 32767 + 1e-9);
            _level = std::clamp((db + 60) / 60, 0.0, 1.0);  // -60 dBFS empty, 0 dBFS full
        }
        _take.insert(_take.end(), part.begin(), part.end());
        // Compares milliseconds: at a rate of 16000, 160000 samples make 10000 ms and end the
        // capture. The rate is tested first because it divides.
        if (_rate > 0 && static_cast<double>(_take.size()) * 1000 / _rate >= kLongestMs) {
            _take.resize(static_cast<size_t>(kLongestMs * _rate / 1000));
            stop();
            // Set after stop(), which writes a status of its own that would otherwise replace this
            // one.
            _status = "10 seconds is the most: keep it, or Redo";
        }
        refreshBar();
    }
    if (++_frames % kMarkEveryFrames == 0) refreshMarks();
}

// Rewrites the whole bar from the current state, so callers change the fields first and call this
// last. Before the first pick there is no bar and nothing to do.
void VoiceMode::refreshBar() {
    if (!_bar) return;
    using Held = platform::OwnVoices::Held;
    platform::OwnVoices* voices = _session.services.voices;
    Held held = voices ? voices->held(_item) : Held::None;
    std::string text = voices ? voices->itemText(_item) : std::string();
    std::string state = held == Held::Current ? "your voice"
                        : held == Held::Stale ? "the book's voice: yours is out of date"
                                              : "the book's voice";
    // Falls back to the raw id when the voices service has no text for the item.
    if (auto* field = dynamic_cast<rt::TextField*>(_bar->childByName("txtVoiceItem")))
        field->setText(text.empty() ? _item : text);
    if (auto* field = dynamic_cast<rt::TextField*>(_bar->childByName("txtVoiceHeld")))
        field->setText("Plays " + state);
    char time[48];
    // The rate is 0 until the first capture starts, which counts as no time at all. 8000 samples
    // at 16000 read "0.5 s of 10 s".
    double seconds = _rate > 0 ? static_cast<double>(_take.size()) / _rate : 0;
    std::snprintf(time, sizeof time, "%.1f s of %.0f s", seconds, kLongestMs / 1000);
    if (auto* field = dynamic_cast<rt::TextField*>(_bar->childByName("txtVoiceTime")))
        field->setText(time);
    if (auto* field = dynamic_cast<rt::TextField*>(_bar->childByName("txtVoiceStatus")))
        field->setText(_status);
    if (rt::Node* level = _bar->childByName("mcVoiceLevel"))
        level->setScaleX(_recording ? _level : 0);
    // Dimming is only a sign: the controls still take taps, and record() and stop() turn away the
    // ones that do not fit the state.
    if (rt::Node* record = _bar->childByName("btnVoiceRecord"))
        record->setAlpha(_recording ? 0.4 : 1);
    if (rt::Node* stopControl = _bar->childByName("btnVoiceStop"))
        stopControl->setAlpha(_recording ? 1 : 0.4);
}

// Throws all marks away and builds them again from what is on the stage now, which is how they
// follow page turns and scrolling. The mode's own layer is left out of the search. The plain node
// pointers in items are used only within this call.
void VoiceMode::refreshMarks() {
    if (!_marks || !_stage || !_stage->root()) return;
    std::vector<std::pair<rt::Node*, std::string>> items;
    for (const auto& child : _stage->root()->children())
        if (child.get() != _layer.get()) findItems(*child, items);
    while (!_marks->children().empty()) _marks->children().back()->removeFromParent();
    platform::OwnVoices* voices = _session.services.voices;
    for (const auto& [node, id] : items) {
        if (!shown(*node)) continue;
        rt::Rect box = node->stageBounds();
        if (box.w <= 0 || box.h <= 0) continue;
        // An item whose id is known only at the tap counts as not held, so it wears the plain mark
        // even if a recording exists.
        auto held = voices && !id.empty() ? voices->held(id) : platform::OwnVoices::Held::None;
        // An item the book's voice cannot say as taught, and not recorded yet, stands out.
        const bool needed = held == platform::OwnVoices::Held::None && voices && !id.empty() &&
                            voices->awaiting(id);
        auto m = std::make_shared<rt::Clip>();
        m->addChild(mark(held, needed));
        m->setName(needed                                    ? "micNeeded"
                   : held == platform::OwnVoices::Held::None ? "mic"
                                                             : "micRecorded");
        // Centred 16 units in from the item's top right corner: a box at 100, 200 that is 80 wide
        // gets its mark at 164, 216. The ring's radius of 19 reaches 3 units past the edges.
        m->setX(box.x + box.w - 16);
        m->setY(box.y + 16);
        // A mark lies over its item, and over a neighbour's edge on a crowded page: a tap on it
        // is a tap on the item it marks.
        std::weak_ptr<rt::Node> target = node->weak();
        controls::onTap(*m, kTapKey, [target] {
            auto item = target.lock();
            const auto* listeners = item ? item->listeners(rt::EventType::Click) : nullptr;
            if (!listeners) return;
            rt::Event click;
            click.type = rt::EventType::Click;
            // The handlers are called directly with an event that looks like a click in the middle
            // of the item. The recording they start ends up in picked(), just as for a tap on the
            // item.
            click.target = click.currentTarget = item.get();
            rt::Rect at = item->stageBounds();
            click.stageX = at.x + at.w / 2;
            click.stageY = at.y + at.h / 2;
            // A handler may change the item's listeners: the ones of the tap run from a copy.
            const auto copy = *listeners;
            for (const auto& listener : copy) listener->handler(click);
        });
        _marks->addChild(m);
    }
}

}  // namespace app
