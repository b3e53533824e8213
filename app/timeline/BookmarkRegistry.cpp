#include "app/Behaviours.h"
#include "runtime/Library.h"

namespace app {

// Filled in as the subsystem's behaviours are written.
void registerBookmarks(rt::Registry&) {}

}  // namespace app
