#include "app/timeline/SoundReel.h"

#include "app/Lectern.h"
#include "app/SoundState.h"
#include "app/SpeakingItem.h"
#include "platform/Services.h"
#include "runtime/Stage.h"

namespace app {

SoundReel::SoundReel(bool alphabet) : _alphabet(alphabet) {
    addFrameScript(1, [this] {
        stop();
        if (!_alphabet) return;
        if (platform::Audio* audio = context() ? context()->services().audio : nullptr)
            audio->stopAll();
    });
}

bool SoundReel::playSegment(rt::Clip& reel, const std::string& label) {
    int frame = reel.frameOfLabel(label);
    if (frame == 0) return false;
    if (reel.currentFrame() != frame) {
        reel.gotoAndPlay(frame);
        return true;
    }
    // A goto to the frame the reel stands on enters nothing, so its recording is started here.
    reel.play();
    rt::Stage* stage = reel.stage();
    if (const rt::SymbolDef* def = reel.def(); def && stage && stage->playFrameSound)
        if (auto it = def->sounds.find(frame); it != def->sounds.end())
            for (const auto& id : it->second) stage->playFrameSound(id);
    return true;
}

void SoundReel::onAction(const std::string& tag, int) {
    if (tag == "plainEnd") {
        stop();
    } else if (tag == "loopEnd") {
        loopEnd(false);
    } else if (tag == "alphaEnd") {
        loopEnd(true);
    }
    if (context() && !isPlaying()) context()->speaking().reelStopped(*this);
}

void SoundReel::loopEnd(bool alphabetEnd) {
    stop();
    AppContext* app = context();
    rt::Clip* root = app ? app->mainTimeline() : nullptr;
    if (!root || !app->sound().looping || _ending) return;
    _ending = true;
    // The reel may be rewound (and so moved off this frame) by the silence below.
    auto keep = self();
    // The silence darkens the speaking item; a repeat lights it again.
    rt::Node* lit = app->speaking().current();
    std::shared_ptr<rt::Node> speaking = lit ? lit->self() : nullptr;
    app->stopAllSound();
    bool repeat = true;
    if (alphabetEnd) {
        auto* con = root->child<rt::Clip>("mcCon");
        repeat = !con || con->currentFrameLabel() != Lectern::GAME_LABEL;
    }
    if (repeat && playSegment(*this, app->sound().segment) && speaking && speaking->onStage())
        app->speaking().light(*speaking, *this);
    _ending = false;
}

}  // namespace app
