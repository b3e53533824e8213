#include "app/Lectern.h"
#include "app/SpeakingItem.h"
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
    SpeakingItem::dark();
    platform::Audio* audio = platform::services().audio;
    if (audio && SndChannel >= 0) audio->stop(SndChannel);
    if (audio) audio->stopAll();
    // Before the reader screen there are no reels to rewind, and the start-up frames must not
    // be moved by a rewind that would re-run their scripts.
    if (!ROOT || ROOT->currentFrame() <= kLastStartUpFrame) return;
    if (rt::Node* con = ROOT->childByName("mcCon"))
        for (const char* name : kRewoundPageReels) rewind(con->childByName(name));
    rewind(ROOT->childByName("mcAlifBaTaSnd"));
}

}  // namespace app
