/*
 * Rewinds the second reel in afterStart(), which a tap with an unknown label never reaches.
 */
#include "app/timeline/lessson4.h"

namespace app {

lessson4::lessson4() : auuclip("btnCon1") {}

void lessson4::afterStart() {
    if (rt::Node* owner = holder())
        if (auto* second = owner->child<rt::Clip>("mcSound2")) second->gotoAndStop(1);
}

}  // namespace app
