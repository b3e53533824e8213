/*
 * Plays one fixed recording on a click, bypassing the reels. The click listener is added on
 * entering frame 1, and the channel it starts is kept in Lectern's static SndChannel.
 */
#include "app/timeline/excercise.h"

#include "app/Lectern.h"
#include "platform/Services.h"

namespace app {

namespace {
const char* const kRecording = "Excercise";
}

excercise::excercise() {
    addFrameScript(1, [this] {
        addEventListener(rt::EventType::Click, "excercise.playHandler",
                         [this](rt::Event& e) { playHandler(e); });
    });
}

void excercise::addRecordings(std::vector<std::string>& out) const { out.push_back(kRecording); }

void excercise::playHandler(rt::Event&) {
    // Runs before SndChannel is overwritten below, while it still holds the earlier press's
    // channel.
    Lectern::stopAllSound();
    int channel = -1;
    if (platform::Audio* audio = platform::services().audio) {
        try {
            channel = audio->play(kRecording);
        } catch (const platform::ServiceError&) {
            // No playback: the channel stays one that plays nothing.
        }
    }
    Lectern::SndChannel = channel;
}

}  // namespace app
