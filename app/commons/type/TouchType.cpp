/*
 * Defines the input mode names; the default is the same string as the mouse mode.
 */
#include "app/commons/type/TouchType.h"

namespace app {

const std::string TouchType::TUIO = "tuio";
const std::string TouchType::PQLABS = "pqlabs";
const std::string TouchType::MOUSE = "mouse";
const std::string TouchType::MSMULTITOUCH = "msmultitouch";
const std::string TouchType::DEFAULT = "mouse";

}  // namespace app
