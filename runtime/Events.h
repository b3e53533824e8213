#pragma once
#include <functional>
#include <memory>
#include <string>

namespace rt {

class Node;

// Activate, Deactivate and NamedKey go to the whole display only: the app coming back from
// the background, going there, and a key that is not a character (the phone's back key). Wheel
// goes to the node under the pointer, then its ancestors and the stage, as the pointer events.
enum class EventType {
    PointerDown,
    PointerMove,
    PointerUp,
    Click,
    KeyDown,
    Activate,
    Deactivate,
    NamedKey,
    Wheel
};

struct Event {
    EventType type = EventType::Click;
    double stageX = 0;  // pointer position in design units
    double stageY = 0;
    int charCode = 0;               // key-down only
    std::string key;                // named key only: "back", "escape", ...
    double wheel = 0;               // wheel only: notches turned away from the user (< 0 toward)
    Node* target = nullptr;         // the node hit (null for the stage itself)
    Node* currentTarget = nullptr;  // the node whose listener runs (null on the stage)
    bool propagationStopped = false;
    void stopPropagation() { propagationStopped = true; }
};

using Handler = std::function<void(Event&)>;

const char* eventTypeName(EventType type);

}  // namespace rt
