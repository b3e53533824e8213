#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace rt {
class Node;
class Stage;
}  // namespace rt

namespace lectern {

using Json = nlohmann::ordered_json;

// A number as the automation answers give it: whole numbers without a fraction, others rounded
// to a thousandth, so that answers read the same on every machine and for every frame time.
Json number(double v);

// The node at a PATH of instance names from the root joined by '.', with "#K" for the K-th
// child (from 0); the empty path is the root. Null when there is none.
rt::Node* findNode(const rt::Stage& stage, const std::string& path);

// Whether the node and every ancestor are visible and on the stage.
bool shownOnStage(const rt::Node& node);

// The fields of `get` for one node. With `nested`, "children" holds the children's own
// descriptions (the `dump` form); otherwise their names.
Json describeNode(const rt::Node& node, bool nested);

}  // namespace lectern
