#pragma once
#include "app/timeline/auuclip.h"

namespace app {

// A tap-to-play panel whose tap also rewinds the holder's second reel `mcSound2`.
class lessson4 : public auuclip {
  public:
    lessson4();

  protected:
    void afterStart() override;
};

}  // namespace app
