/*
 * Holds one status that starts undetermined and changes only when a posted authorisation answer
 * runs. status() and both requests throw ServiceError when tracking is unsupported, before
 * anything is counted or posted.
 */
#include "platform/headless/HeadlessTracking.h"

namespace platform {

void HeadlessTracking::require() const {
    if (!_supported) throw ServiceError("tracking authorisation not available");
}

TrackingStatus HeadlessTracking::status() {
    require();
    return _status;
}

void HeadlessTracking::requestAuthorization(std::function<void(TrackingStatus)> onAnswer) {
    require();
    ++_requests;
    _post([this, onAnswer = std::move(onAnswer)] {
        // Set in the posted task, so status() keeps its old value until then and already has the
        // new one inside onAnswer.
        _status = _answer;
        if (onAnswer) onAnswer(_status);
    });
}

void HeadlessTracking::requestIdentifier(
    std::function<void(const std::string& id, bool limitTracking)> onIdentifier) {
    require();
    // The status is read when this task runs, so an answer delivered meanwhile counts.
    _post([this, onIdentifier = std::move(onIdentifier)] {
        // Without authorisation the real service hands out the all-zero identifier; with it, a
        // fixed one keeps runs repeatable.
        bool authorized = _status == TrackingStatus::Authorized;
        std::string id = authorized ? "00000000-0000-4000-8000-000000000001"
                                    : "00000000-0000-0000-0000-000000000000";
        if (onIdentifier) onIdentifier(id, !authorized);
    });
}

}  // namespace platform
