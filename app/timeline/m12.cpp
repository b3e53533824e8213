#include "app/timeline/m12.h"

namespace app {

m12::m12() : auuclip("btnCon1") {}

}  // namespace app
