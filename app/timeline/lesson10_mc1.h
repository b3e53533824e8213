#pragma once
#include "app/timeline/auuclip.h"

namespace app {

// A tap-to-play panel on its buttons container `btnCon1`.
class lesson10_mc1 : public auuclip {
  public:
    lesson10_mc1();
};

}  // namespace app
