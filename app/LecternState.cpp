#include "app/Lectern.h"

namespace app {

const std::string Lectern::GAME_LABEL = "_1_2";

}  // namespace app
