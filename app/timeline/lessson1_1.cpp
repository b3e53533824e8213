#include "app/timeline/lessson1_1.h"

namespace app {

lessson1_1::lessson1_1() = default;

}  // namespace app
