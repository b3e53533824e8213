#pragma once
#include <functional>
#include <memory>
#include <string>

namespace rt {

class Node;

enum class EventType { PointerDown, PointerMove, PointerUp, Click, KeyDown };

struct Event {
    EventType type = EventType::Click;
    double stageX = 0;  // pointer position in design units
    double stageY = 0;
    int charCode = 0;                // key-down only
    Node* target = nullptr;          // the node hit (null for the stage itself)
    Node* currentTarget = nullptr;   // the node whose listener runs (null on the stage)
    bool propagationStopped = false;
    void stopPropagation() { propagationStopped = true; }
};

using Handler = std::function<void(Event&)>;

const char* eventTypeName(EventType type);

}  // namespace rt
