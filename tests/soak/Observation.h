#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace soak {

using Json = nlohmann::ordered_json;

// What the soak sees of the app after a command, all of it the automation interface's own
// answers: `state`, the whole tree from `dump`, the flags on disk from `store` and `sounds`.
struct Observation {
    Json state = Json::object();
    Json tree = Json::object();
    Json store = Json::object();
    Json sounds = Json::object();

    // The node at a PATH of the dump (instance names joined by '.', "#K" for the K-th child),
    // or null when the tree has none there.
    const Json* node(const std::string& path) const;
    // Whether the node at `path` and every node above it are visible.
    bool shown(const std::string& path) const;
    // The reader screen: the main timeline on "main" with a content clip.
    bool onReader() const;
    // The content clip's frame, 0 when there is none.
    int page() const;
    int pageCount() const;
    bool dialogOpen() const;
    bool bookmarkWindowOpen() const;
    bool gateOpen() const;
    // Children of the root made from the credits overlay's symbol.
    int creditsOverlays() const;
    // A letter drill stands on the page shown.
    bool onDrill() const;
};

// The node paths of the reader the checks and the generator both need.
namespace paths {
inline constexpr const char* kDialog = "mcPageDialog";
inline constexpr const char* kMarks = "mcCon.mcBookMe";
inline constexpr const char* kMarker = "mcCon.mcBookMe.mcBookMark";
inline constexpr const char* kWindow = "mcCon.mcBookMe.mcWinBookList";
inline constexpr const char* kUndo = "mcCon.mcBookMe.mcWinBookList.mcUndo";
inline constexpr const char* kGate = "parentGate";
inline constexpr const char* kPageLabel = "txtPage";
}  // namespace paths

// A member of a JSON object without copying it; null when absent or not an object.
const Json& member(const Json& object, const char* key);

// A child's name in a path: its instance name, or "#K" when it has none.
std::string childPathName(const Json& child, size_t index);

}  // namespace soak
