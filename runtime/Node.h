#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Events.h"
#include "runtime/Geometry.h"
#include "runtime/NodeKind.h"

namespace rt {

class Stage;
class Clip;
namespace render {
class RenderContext;
}

// One node of the display tree. Nodes are shared: the parent holds its children, and event
// dispatch, timers and tweens hold a node alive (strongly or weakly) while they work on it, so a
// handler may remove its own node, or its parent, safely.
class Node : public std::enable_shared_from_this<Node> {
  public:
    using Ptr = std::shared_ptr<Node>;

    explicit Node(NodeKind kind);
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    NodeKind kind() const { return _kind; }
    bool isClip() const { return _kind == NodeKind::Clip; }
    Clip* asClip();

    const std::string& name() const { return _name; }
    void setName(std::string name) { _name = std::move(name); }
    // The library symbol this node was made from; empty for nodes made in code.
    const std::string& symbol() const { return _symbol; }
    void setSymbol(std::string symbol) { _symbol = std::move(symbol); }

    double x() const { return _x; }
    double y() const { return _y; }
    double scaleX() const { return _scaleX; }
    double scaleY() const { return _scaleY; }
    double alpha() const { return _alpha; }
    bool visible() const { return _visible; }
    void setX(double v);
    void setY(double v);
    void setScaleX(double v);
    void setScaleY(double v);
    void setAlpha(double v);
    void setVisible(bool v);

    // Size on the parent's axes: the content's box times the scale. Setting it rescales the
    // node (a text field changes its box instead).
    virtual double width() const;
    virtual double height() const;
    virtual void setWidth(double w);
    virtual void setHeight(double h);

    // A rectangle in the parent's coordinates outside which nothing of this node is drawn or
    // hit (a scrolled list seen through its window); null for none. Bounds are not cut by it.
    const Rect* mask() const { return _mask ? &*_mask : nullptr; }
    void setMask(std::optional<Rect> mask);

    // Pointer interaction: an interactive node can be the target of pointer events.
    bool mouseEnabled() const { return _mouseEnabled; }
    void setMouseEnabled(bool v) { _mouseEnabled = v; }
    bool mouseChildren() const { return _mouseChildren; }
    void setMouseChildren(bool v) { _mouseChildren = v; }

    // Tree.
    Node* parent() const { return _parent; }
    Clip* parentClip() const;
    const std::vector<Ptr>& children() const { return _children; }
    int numChildren() const { return static_cast<int>(_children.size()); }
    Node* childAt(int index) const;
    Node* childByName(std::string_view name) const;
    template <class T>
    T* child(std::string_view name) const {
        return dynamic_cast<T*>(childByName(name));
    }
    int childIndex(const Node* child) const;
    void addChild(Ptr child);
    void addChildAt(Ptr child, int index);
    void removeChild(Node* child);
    void removeAllChildren();
    void removeFromParent();
    Ptr self() { return shared_from_this(); }
    std::weak_ptr<Node> weak() { return weak_from_this(); }

    // The stage the node is displayed on, or null when it is not in the display tree.
    Stage* stage() const { return _stage; }
    bool onStage() const { return _stage != nullptr; }

    // The fonts and caches the node is measured and drawn with: its stage's, else the one it
    // was made with (a library's, for the nodes it makes), else none.
    render::RenderContext* renderContext() const;
    void setRenderContext(std::shared_ptr<render::RenderContext> context) {
        _render = std::move(context);
    }

    // Keyed listeners: attaching the same key twice to the same node and type adds nothing.
    void addEventListener(EventType type, const std::string& key, Handler handler);
    void removeEventListener(EventType type, const std::string& key);
    bool hasEventListener(EventType type, const std::string& key) const;

    // Geometry.
    Transform localTransform() const { return {_scaleX, _scaleY, _x, _y}; }
    Transform globalTransform() const;  // local to stage
    Point localToGlobal(Point p) const { return globalTransform().apply(p); }
    Point globalToLocal(Point p) const { return globalTransform().invert(p); }
    // Box of the node's own content and its children, in its own coordinates.
    virtual Rect localBounds() const;
    // Box on the stage in design units.
    Rect stageBounds() const;
    // Box in the parent's coordinates.
    Rect boundsInParent() const;

    // Hit testing in the node's own coordinates, against its own content (not children).
    virtual bool hitContent(double lx, double ly) const;

    // Free-form values that behaviours attach to a node (a bookmark row's page number, an
    // item's address). Kept as text; the behaviour converts.
    std::map<std::string, std::string>& props() { return _props; }
    const std::map<std::string, std::string>& props() const { return _props; }
    std::string prop(const std::string& key) const;

    // A path of instance names from the root, `#K` where a node has no name.
    std::string path() const;

    // Whether any node of the tree has changed what is drawn.
    void markDirty() const;

    // Placement bookkeeping for timeline children (index of the placement in the parent's
    // symbol, or -1 for children added by code).
    int placementIndex() const { return _placementIndex; }
    void setPlacementIndex(int i) { _placementIndex = i; }
    // Serial number of creation; used to keep clips made during a displayed frame from
    // advancing in that same frame.
    uint64_t serial() const { return _serial; }

    struct Listener {
        std::string key;
        Handler handler;
    };
    const std::vector<std::shared_ptr<Listener>>* listeners(EventType type) const;

  protected:
    virtual void onAddedToStage() {}
    virtual void onRemovedFromStage() {}

  private:
    friend class Stage;
    void setStageRecursive(Stage* stage);
    void attach(Ptr child, int index);

    NodeKind _kind;
    std::string _name;
    std::string _symbol;
    double _x = 0, _y = 0, _scaleX = 1, _scaleY = 1, _alpha = 1;
    bool _visible = true;
    std::optional<Rect> _mask;
    bool _mouseEnabled = true;
    bool _mouseChildren = true;
    Node* _parent = nullptr;
    Stage* _stage = nullptr;
    std::shared_ptr<render::RenderContext> _render;
    std::vector<Ptr> _children;
    std::map<EventType, std::vector<std::shared_ptr<Listener>>> _listeners;
    std::map<std::string, std::string> _props;
    int _placementIndex = -1;
    uint64_t _serial;
};

}  // namespace rt
