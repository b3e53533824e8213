#pragma once
#include <string>

namespace app {

// The touch source's own settings. Nothing in the app changes the defaults.
struct Config {
    // Every value, the empty one included, selects pointer input.
    std::string SYSTEM_TOUCH_MODE;
    // Draw a debug mark under each touch.
    bool SYSTEM_SHOW_BLOBS = false;
};

}  // namespace app
