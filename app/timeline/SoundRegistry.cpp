#include "app/Behaviours.h"
#include "app/timeline/SoundReel.h"
#include "app/timeline/auuclip.h"
#include "app/timeline/excercise.h"
#include "app/timeline/lesson10_mc1.h"
#include "app/timeline/lessson1.h"
#include "app/timeline/lessson1_1.h"
#include "app/timeline/lessson4.h"
#include "app/timeline/m12.h"
#include "app/timeline/m4.h"
#include "app/timeline/m4matra.h"
#include "app/timeline/mcLoop.h"
#include "app/timeline/mc_mataraye.h"
#include "runtime/Library.h"

namespace app {

namespace {
template <class T>
rt::Registry::Factory make() {
    return [] { return std::make_shared<T>(); };
}
const std::vector<std::string> kEndTags = {"loopEnd", "plainEnd", "alphaEnd"};
}  // namespace

// The names a bundle gives these behaviours, as a symbol's own name or as its `class`: every
// reel, the alphabet reel by its own symbol, the loop switch, the exercise button, the seven
// tap-to-play panels and the two letter drills.
void registerSound(rt::Registry& registry) {
    registry.add("SoundReel", make<SoundReel>(), kEndTags);
    registry.add(
        "mcAlifSnd", [] { return std::make_shared<SoundReel>(true); }, kEndTags);
    registry.add("mcLoop", make<mcLoop>());
    registry.add("excercise", make<excercise>());
    registry.add("auuclip", make<auuclip>());
    registry.add("lesson10_mc1", make<lesson10_mc1>());
    registry.add("lessson4", make<lessson4>());
    registry.add("m12", make<m12>());
    registry.add("mc_mataraye", make<mc_mataraye>());
    registry.add("lessson1", make<lessson1>());
    registry.add("lessson1_1", make<lessson1_1>());
    registry.add("m4", make<m4>());
    registry.add("m4matra", make<m4matra>());
}

}  // namespace app
