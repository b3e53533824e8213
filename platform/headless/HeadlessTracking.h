#pragma once
#include <functional>

#include "platform/Services.h"

namespace platform {

// The tracking-authorisation prompt, answered as configured. The answer and the identifier come
// back through `post`, as they would from the real service, never inside the call.
class HeadlessTracking : public Tracking {
  public:
    using Post = std::function<void(std::function<void()>)>;
    HeadlessTracking(bool supported, TrackingStatus answer, Post post)
        : _supported(supported), _answer(answer), _post(std::move(post)) {}

    bool supported() override { return _supported; }
    TrackingStatus status() override;
    void requestAuthorization(std::function<void(TrackingStatus)> onAnswer) override;
    void requestIdentifier(
        std::function<void(const std::string& id, bool limitTracking)> onIdentifier) override;

    int requests() const { return _requests; }

  private:
    void require() const;
    bool _supported;
    TrackingStatus _answer;
    Post _post;
    TrackingStatus _status = TrackingStatus::NotDetermined;
    int _requests = 0;
};

}  // namespace platform
