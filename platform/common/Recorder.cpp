/*
 * Appends in call order to lists that grow until a take call empties them.
 */
#include "platform/common/Recorder.h"

namespace platform {

void Recorder::sound(SoundEvent::Kind kind, const std::string& id) {
    _sounds.push_back({now(), kind, id});
}

void Recorder::external(ExternalEvent event) {
    // Replaces any time the caller had set.
    event.t = now();
    _external.push_back(std::move(event));
}

void Recorder::logLine(const std::string& line) { _log.push_back(line); }

}  // namespace platform
