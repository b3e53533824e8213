#pragma once
#include <optional>
#include <string>
#include <vector>

namespace rt {
class Registry;
class Stage;
}  // namespace rt

namespace app {

class Session;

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

// Registers every behaviour class of the app by symbol (or class) name; the main timeline is
// made on `session`.
void registerBehaviours(rt::Registry& registry, Session& session);
// The state of the app whose main timeline is the root of `stage` (defaults when there is none).
StateSnapshot snapshot(const rt::Stage& stage);
// Tries once more, now, a save of the bookmarks that failed (its retry would come later), so
// that a look at the disk sees what the app has written if it can be written.
void finishPendingSaves(const rt::Stage& stage);

}  // namespace app
