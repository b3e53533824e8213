#pragma once
#include "runtime/Clip.h"

namespace app {

// One row of the bookmark list: the page number it stands for, shown in `txtPageNumber`, with
// the buttons `btnOpen` and `btnDeleteBook`.
class BarBgBookRow : public rt::Clip {
  public:
    int num = 0;
};

}  // namespace app
