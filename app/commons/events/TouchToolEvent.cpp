/*
 * Defines the type strings that touch events carry and listeners are matched by.
 */
#include "app/commons/events/TouchToolEvent.h"

namespace app {

const std::string TouchToolEvent::TOUCH_DOWN = "touchDown";
const std::string TouchToolEvent::TOUCH_MOVE = "touchMove";
const std::string TouchToolEvent::TOUCH_UP = "touchUp";

}  // namespace app
