/*
 * Deals from 13 numbers and looks for the reel beside the drill, under its parent.
 */
#include "app/timeline/m4matra.h"

namespace app {

namespace {
constexpr int kMatraPool = 13;
}

m4matra::m4matra() : m4(kMatraPool) {}

rt::Clip* m4matra::findReel() const {
    return parent() ? parent()->child<rt::Clip>("mcSound1") : nullptr;
}

}  // namespace app
