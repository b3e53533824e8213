#pragma once
#include "app/timeline/lessson1.h"

namespace app {

// The second scrolling-list panel: the same tolerance as `lessson1`.
class lessson1_1 : public lessson1 {
  public:
    lessson1_1();
};

}  // namespace app
