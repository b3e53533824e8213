/*
 * Hands the container name to auuclip, which does the rest.
 */
#include "app/timeline/lesson10_mc1.h"

namespace app {

lesson10_mc1::lesson10_mc1() : auuclip("btnCon1") {}

}  // namespace app
