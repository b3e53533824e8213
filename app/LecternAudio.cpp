#include "app/Lectern.h"
#include "app/Session.h"
#include "platform/Services.h"

namespace app {

namespace {

constexpr int kLastStartUpFrame = 3;
const char* const kRewoundPageReels[] = {"mcSound1", "mcSound2", "mcSound3"};

void rewind(rt::Node* node) {
    if (auto* reel = dynamic_cast<rt::Clip*>(node)) reel->gotoAndStop(1);
}

}  // namespace

void Lectern::stopAllSound() {
    _session.speaking.dark();
    platform::Audio* audio = _session.services.audio;
    if (int channel = _session.sound.exerciseChannel; audio && channel >= 0) audio->stop(channel);
    if (audio) audio->stopAll();
    if (auto* book = child<rt::Clip>("mcCon")) _silencedPage = book->currentFrame();
    // Before the reader screen there are no reels to rewind, and the start-up frames must not
    // be moved by a rewind that would re-run their scripts.
    if (currentFrame() <= kLastStartUpFrame) return;
    if (rt::Node* con = childByName("mcCon"))
        for (const char* name : kRewoundPageReels) rewind(con->childByName(name));
    rewind(childByName("mcAlifBaTaSnd"));
}

}  // namespace app
