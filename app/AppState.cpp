#include "app/AppState.h"

#include "runtime/Library.h"

namespace app {

// The shell fills these in as the behaviours arrive.
void registerBehaviours(rt::Registry&) {}
StateSnapshot snapshot() { return {}; }
void resetProcessState() {}

}  // namespace app
