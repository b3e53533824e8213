#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/AppBound.h"
#include "app/commons/events/TouchToolEvent.h"
#include "runtime/Clip.h"
#include "runtime/Events.h"

namespace rt {
class Shape;
}

namespace app {

// Turns pointer activity anywhere on the display into touch events. It listens to the whole
// display, so it sees presses over buttons, lists and overlays too, after the control under the
// pointer has had them. It draws nothing itself; with the session's SYSTEM_SHOW_BLOBS it puts a
// coloured mark under each touch into the marks' parent.
class TouchTool : public rt::Clip, public AppBound {
  public:
    using Listener = std::function<void(const TouchToolEvent&)>;

    explicit TouchTool(rt::Node* parent);
    ~TouchTool() override;

    // Attaches the pointer listeners to the whole display; the touch source must be on the
    // display already.
    void InitTouchMode();
    void ChangeTouchMode(const std::string& mode);

    // Listeners of this touch source only; keyed like the display's own.
    void addEventListener(const std::string& type, const std::string& key, Listener fn);
    void removeEventListener(const std::string& type, const std::string& key);
    using rt::Node::addEventListener;
    using rt::Node::removeEventListener;

    int touchCTR = 0;
    struct Blob {
        int id;
        std::shared_ptr<rt::Shape> mark;
    };
    std::vector<Blob> aBlobs;
    static const std::vector<unsigned> aColours;

  private:
    void attachListeners();
    void detachListeners();
    void onPointer(const std::string& type, const rt::Event& ev);
    void send(const TouchToolEvent& event);
    void addBlob(const TouchSample& s);
    void moveBlob(const TouchSample& s);
    void removeBlob(const TouchSample& s);

    std::weak_ptr<rt::Node> _marksParent;
    struct Entry {
        std::string type, key;
        std::shared_ptr<Listener> fn;
    };
    std::vector<Entry> _listeners;
};

}  // namespace app
