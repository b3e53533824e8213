#pragma once
#include "app/timeline/auuclip.h"

namespace app {

// A tap-to-play panel on its buttons container `btnCon1`.
class m12 : public auuclip {
  public:
    m12();
};

}  // namespace app
