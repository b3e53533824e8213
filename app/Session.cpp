#include "app/Session.h"

#include "app/Lectern.h"
#include "app/record/VoiceMode.h"

namespace app {

Session::~Session() {
    // Emptied before the members go, so that an overlay dying here finds its record already
    // gone rather than half destroyed.
    creditWindow.reset();
    voiceMode.reset();
    grownUps.reset();
}

rt::Clip* Session::mainTimeline() const { return _instance; }

void Session::log(const std::string& line) const {
    if (platform::Log* log = services.log) log->line(line);
}

double Session::uniform() {
    if (platform::Random* random = services.random) return random->next();
    if (!_fallbackRandom)
        _fallbackRandom = std::make_unique<std::mt19937_64>(std::random_device{}());
    return std::generate_canonical<double, 53>(*_fallbackRandom);
}

}  // namespace app
