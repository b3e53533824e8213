/*
 * Touch settings start with an empty mode and marks off.
 */
#include "app/commons/models/Config.h"

namespace app {

std::string Config::SYSTEM_TOUCH_MODE;
bool Config::SYSTEM_SHOW_BLOBS = false;

}  // namespace app
