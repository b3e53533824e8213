/*
 * A click stops whatever the app is playing, starts the recording, lights the button through the
 * shared speaking item and registers a watch with the stage. The watch runs each frame until the
 * channel falls silent or another item is current, then removes itself.
 */
#include "app/timeline/ExerciseButton.h"

#include "app/SoundState.h"
#include "app/SpeakingItem.h"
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
    AppContext* app = context();
    const platform::Audio* audio = app ? app->services().audio : nullptr;
    bool sounding = audio && audio->isPlaying(_channel);
    SpeakingItem* speaking = app ? &app->speaking() : nullptr;
    // The watch keeps running only while this button is the current item and its channel still
    // plays.
    if (speaking && speaking->current() == this && sounding) return;
    // Another tap, a pause or a page turn has put it out already; otherwise its sound ended.
    if (speaking && speaking->current() == this) speaking->reelStopped(*this);
    if (rt::Stage* st = stage()) st->removeEnterFrame(kWatch);
}

void ExerciseButton::addRecordings(std::vector<std::string>& out) const {
    out.push_back(kRecording);
}

void ExerciseButton::playHandler(rt::Event&) {
    AppContext* app = context();
    if (!app) return;
    // Comes before the play and the light: called later, it would put out what this tap starts.
    app->stopAllSound();
    int channel = -1;
    if (platform::Audio* audio = app->services().audio) {
        try {
            channel = audio->play(kRecording);
        } catch (const platform::ServiceError&) {
            // No playback: the channel stays one that plays nothing.
        }
    }
    // Stored even as -1, so that neither the button nor the shared state keeps the number of an
    // earlier channel.
    app->sound().exerciseChannel = channel;
    _channel = channel;
    if (channel < 0) return;
    app->speaking().light(*this, *this);
    if (rt::Stage* st = stage()) {
        std::weak_ptr<ExerciseButton> weak = std::static_pointer_cast<ExerciseButton>(self());
        st->addEnterFrame(kWatch, weak, [weak] {
            if (auto button = weak.lock()) button->watch();
        });
    }
}

}  // namespace app
