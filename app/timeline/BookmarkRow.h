#pragma once
#include "runtime/Clip.h"

namespace app {

// One row of the bookmark list: the page number it stands for, shown in `txtPageNumber`, with
// the buttons `btnOpen` and `btnDeleteBook`.
class BookmarkRow : public rt::Clip {
  public:
    int page = 0;
};

}  // namespace app
