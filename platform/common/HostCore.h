#pragma once
#include <deque>
#include <functional>
#include <string>

#include "platform/Services.h"
#include "platform/common/InputSink.h"
#include "platform/common/ServiceDecorator.h"

namespace rt {
class Stage;
}

namespace platform {

// What every host does the same way, whatever its clock: it queues the callbacks services post
// and runs them after each step, holds input back while the app is in the background, hands
// each input event to the stage and runs what it posted, and fills the services the app is
// given. A host supplies its clock, its services and what it does before input and around a
// phone's life.
class HostCore : public InputSink {
  public:
    // `decorator` (may be null, else outlives the host) wraps the services as they are made.
    explicit HostCore(ServiceDecorator* decorator = nullptr) : _decorator(decorator) {}
    ~HostCore() override = default;
    HostCore(const HostCore&) = delete;
    HostCore& operator=(const HostCore&) = delete;

    // The services to hand to the app; their `post` queues on this host.
    Services services() const { return _services; }

    // Input in design units and character codes, each run to completion with what it posted.
    void pointerDown(double x, double y) override;
    void pointerMove(double x, double y) override;
    void pointerUp(double x, double y) override;
    void key(int charCode) override;
    void type(const std::string& utf8) override;
    void namedKey(const std::string& name) override;
    void wheel(double x, double y, double notches) override;
    // A shown input field has the focus (the on-screen keyboard would be up).
    bool takesText() const override;

    // A phone's life: to the background (the app is told, then held still), back, and a
    // warning that memory runs low (decoded recordings and the renderer's pictures are let go).
    void background();
    void foreground();
    void lowMemory();
    bool inBackground() const { return _background; }

    void post(std::function<void()> fn) { _posted.push_back(std::move(fn)); }
    // Runs posted callbacks, including those they post, until none is left.
    void runPosted();

  protected:
    // The service the app and the other services are to use in place of `inner`.
    template <class Service>
    Service& decorated(Service& inner) {
        return _decorator ? _decorator->wrap(inner) : inner;
    }
    // The host's services, already decorated; `post` is filled in here.
    void provide(Services services);

    // Whether input reaches the app now: a stage is attached and in the foreground.
    bool takesInput() const { return _stage && !_background; }
    // Runs before each input event reaches the stage.
    virtual void beforeInput() {}
    // Run once the app has been told, and what that posted has run.
    virtual void wentToBackground() {}
    virtual void cameToForeground() {}

    rt::Stage* _stage = nullptr;
    bool _background = false;

  private:
    template <class Deliver>
    void deliver(Deliver&& event);

    ServiceDecorator* _decorator;
    Services _services;
    std::deque<std::function<void()>> _posted;
};

}  // namespace platform
