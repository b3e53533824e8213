#pragma once
#include "app/timeline/m4.h"

namespace app {

// The smaller letter drill: 13 letters, played on the holder's page reel `mcSound1`.
class m4matra : public m4 {
  public:
    m4matra();

  protected:
    rt::Clip* findReel() const override;
};

}  // namespace app
