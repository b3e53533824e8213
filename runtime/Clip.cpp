#include "runtime/Clip.h"

#include <algorithm>

#include "runtime/Library.h"
#include "runtime/Stage.h"

namespace rt {

namespace {
const std::map<std::string, int>& noLabels() {
    static const std::map<std::string, int> empty;
    return empty;
}
}  // namespace

Clip::Clip() : Node(NodeKind::Clip) {}
Clip::~Clip() = default;

int Clip::totalFrames() const { return _def ? std::max(1, _def->frames) : 1; }

std::string Clip::currentFrameLabel() const {
    if (!_def) return {};
    auto it = _def->labelAt.find(_currentFrame);
    return it == _def->labelAt.end() ? std::string() : it->second;
}

const std::map<std::string, int>& Clip::labels() const { return _def ? _def->labels : noLabels(); }

int Clip::frameOfLabel(const std::string& label) const {
    auto& l = labels();
    auto it = l.find(label);
    return it == l.end() ? 0 : it->second;
}

void Clip::play() { _playing = true; }
void Clip::stop() { _playing = false; }

void Clip::gotoAndStop(int frame) {
    if (frame < 1 || frame > totalFrames()) return;
    _playing = false;
    if (frame != _currentFrame) enterFrame(frame);
}

void Clip::gotoAndPlay(int frame) {
    if (frame < 1 || frame > totalFrames()) return;
    _playing = true;
    if (frame != _currentFrame) enterFrame(frame);
}

void Clip::gotoAndStop(const std::string& label) {
    if (int f = frameOfLabel(label)) gotoAndStop(f);
}

void Clip::gotoAndPlay(const std::string& label) {
    if (int f = frameOfLabel(label)) gotoAndPlay(f);
}

void Clip::addFrameScript(int frame, std::function<void()> script) {
    _scripts[frame] = std::move(script);
}

void Clip::bind(const Library* library, const SymbolDef* def) {
    _library = library;
    _def = def;
    if (def) {
        setSymbol(def->name);
        props() = def->props;
    }
}

void Clip::enterFirstFrame() {
    if (_currentFrame == 0) enterFrame(1);
}

void Clip::advance() {
    int total = totalFrames();
    if (!_playing || total <= 1 || _currentFrame == 0) return;
    enterFrame(_currentFrame >= total ? 1 : _currentFrame + 1);
}

void Clip::enterFrame(int frame) {
    // Scripts run below may remove this clip from its parent; stay alive until done.
    auto keep = self();
    // The frame number alone shows nothing: what changes on screen is marked by the children
    // leaving and arriving and by whatever the frame's script does.
    _currentFrame = frame;

    std::vector<std::shared_ptr<Clip>> fresh;
    if (_def && _library) {
        // Children whose placement does not cover the new frame leave.
        for (auto it = _placed.begin(); it != _placed.end();) {
            const Placement& p = _def->children[static_cast<size_t>(it->first)];
            if (frame < p.from || frame > p.to) {
                if (auto n = it->second.lock(); n && n->parent() == this) removeChild(n.get());
                it = _placed.erase(it);
            } else {
                ++it;
            }
        }
        // Children new on this frame are created and placed in depth order.
        for (size_t i = 0; i < _def->children.size(); ++i) {
            const Placement& p = _def->children[i];
            int idx = static_cast<int>(i);
            if (frame < p.from || frame > p.to || _placed.count(idx)) continue;
            auto node = _library->instantiate(p);
            if (!node) continue;
            node->setPlacementIndex(idx);
            int at = 0;
            for (auto& c : children()) {
                if (c->placementIndex() < 0 || c->placementIndex() > idx) break;
                ++at;
            }
            addChildAt(node, at);
            _placed[idx] = node;
            if (node->isClip()) fresh.push_back(std::static_pointer_cast<Clip>(node));
        }
    }
    // Each new child enters its own frame 1 (its children first, then its script).
    for (auto& c : fresh) {
        if (c->parent() != this) continue;
        MakingLevel level(*_library, c->symbol());
        c->enterFirstFrame();
        if (_currentFrame != frame) return;  // a child's script moved this clip on
    }
    runFrameWork(frame);
}

void Clip::runFrameWork(int frame) {
    if (_def) {
        Stage* st = stage();
        if (auto it = _def->sounds.find(frame);
            it != _def->sounds.end() && st && st->playFrameSound) {
            for (auto& id : it->second) st->playFrameSound(id);
        }
        if (auto it = _def->actions.find(frame); it != _def->actions.end()) {
            for (auto& tag : it->second) {
                if (tag == "stop") {
                    _playing = false;
                } else if (tag == "stopSounds") {
                    if (st && st->stopAllSounds) st->stopAllSounds();
                } else {
                    onAction(tag, frame);
                }
                if (_currentFrame != frame) return;
            }
        }
    }
    if (auto it = _scripts.find(frame); it != _scripts.end()) {
        auto script = it->second;  // the script may replace itself
        script();
    }
}

void Clip::onAction(const std::string&, int) {}

}  // namespace rt
