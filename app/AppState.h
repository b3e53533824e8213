#pragma once
#include <optional>
#include <string>
#include <vector>

namespace rt {
class Registry;
class Clip;
}  // namespace rt

namespace app {

// What the automation interface reports of the app (`state`).
struct StateSnapshot {
    bool LOOPING = true;
    std::string FRAME_STR;
    bool creditWindow = false;
    std::optional<std::vector<bool>> arrBookMe;
    int mainFrame = 0;
    std::string mainLabel;    // empty: none
    std::optional<int> page;  // the content clip's frame while it exists
};

// Registers every behaviour class of the app by symbol (or class) name.
void registerBehaviours(rt::Registry& registry);
StateSnapshot snapshot();
// Forgets the process-wide state (a new app in the same process: tests).
void resetProcessState();

}  // namespace app
