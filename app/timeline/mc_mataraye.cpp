/*
 * Gives auuclip a different container name and changes nothing else.
 */
#include "app/timeline/mc_mataraye.h"

namespace app {

mc_mataraye::mc_mataraye() : auuclip("mcBtnCon") {}

}  // namespace app
