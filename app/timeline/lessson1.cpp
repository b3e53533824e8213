/*
 * Drops a tap when a ContentClip holder reports a getDiff() above 5: 5 still plays, 6 does not.
 */
#include "app/timeline/lessson1.h"

#include "app/timeline/ContentClip.h"

namespace app {

namespace {
constexpr int kScrollTolerance = 5;
}

lessson1::lessson1() : auuclip("mcBtnCon") {}

bool lessson1::acceptTap() {
    auto* con = dynamic_cast<ContentClip*>(holder());
    return !con || con->getDiff() <= kScrollTolerance;
}

}  // namespace app
