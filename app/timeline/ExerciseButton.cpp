#include "app/timeline/ExerciseButton.h"

#include "app/Lectern.h"
#include "app/Session.h"
#include "platform/Services.h"
#include "runtime/Stage.h"

namespace app {

namespace {
const char* const kRecording = "Excercise";
const char* const kWatch = "excercise.watch";
}  // namespace

ExerciseButton::ExerciseButton() {
    addFrameScript(1, [this] {
        addEventListener(rt::EventType::Click, "excercise.playHandler",
                         [this](rt::Event& e) { playHandler(e); });
    });
}

void ExerciseButton::watch() {
    Session* session = Session::of(*this);
    const platform::Audio* audio = session ? session->services.audio : nullptr;
    bool sounding = audio && audio->isPlaying(_channel);
    SpeakingItem* speaking = session ? &session->speaking : nullptr;
    if (speaking && speaking->current() == this && sounding) return;
    // Another tap, a pause or a page turn has put it out already; otherwise its sound ended.
    if (speaking && speaking->current() == this) speaking->reelStopped(*this);
    if (rt::Stage* st = stage()) st->removeEnterFrame(kWatch);
}

void ExerciseButton::addRecordings(std::vector<std::string>& out) const {
    out.push_back(kRecording);
}

void ExerciseButton::playHandler(rt::Event&) {
    Lectern* root = Lectern::of(*this);
    if (!root) return;
    root->stopAllSound();
    int channel = -1;
    if (platform::Audio* audio = root->session().services.audio) {
        try {
            channel = audio->play(kRecording);
        } catch (const platform::ServiceError&) {
            // No playback: the channel stays one that plays nothing.
        }
    }
    Session& session = root->session();
    session.SndChannel = channel;
    _channel = channel;
    if (channel < 0) return;
    session.speaking.light(*this, *this);
    if (rt::Stage* st = stage()) {
        std::weak_ptr<ExerciseButton> weak = std::static_pointer_cast<ExerciseButton>(self());
        st->addEnterFrame(kWatch, weak, [weak] {
            if (auto button = weak.lock()) button->watch();
        });
    }
}

}  // namespace app
