#pragma once
#include "app/timeline/auuclip.h"

namespace app {

// A tap-to-play panel on its buttons container `mcBtnCon`.
class mc_mataraye : public auuclip {
  public:
    mc_mataraye();
};

}  // namespace app
