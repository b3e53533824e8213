#pragma once
#include <string>

namespace app {

// The touch source's own settings, process-wide. Nothing in the app changes the defaults.
struct Config {
    // Every value, the empty one included, selects pointer input.
    static std::string SYSTEM_TOUCH_MODE;
    // Draw a debug mark under each touch.
    static bool SYSTEM_SHOW_BLOBS;
};

}  // namespace app
