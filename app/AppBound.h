#pragma once
#include "app/AppContext.h"

namespace app {

// A behaviour that needs its app: the behaviour table binds it as it makes it. A clip made
// outside any app (a test's loose clip) has none and does nothing that needs one.
class AppBound {
  public:
    void bindApp(AppContext& context) { _context = &context; }
    AppContext* context() const { return _context; }

  private:
    AppContext* _context = nullptr;
};

}  // namespace app
