#include "app/Session.h"

#include "app/Lectern.h"
#include "app/ui/CreditsScreen.h"
#include "runtime/Node.h"

namespace app {

Session::~Session() {
    // Emptied before the members go, so that an overlay dying here finds its record already
    // gone rather than half destroyed.
    creditWindow.reset();
}

Session* Session::of(const rt::Node& node) {
    const rt::Node* top = &node;
    while (top->parent()) top = top->parent();
    if (auto* lectern = dynamic_cast<const Lectern*>(top)) return &lectern->session();
    // The credits overlay is made, its children's first frames included, before the main
    // timeline takes it in.
    if (auto* overlay = dynamic_cast<const CreditsScreen*>(top)) return overlay->session();
    return nullptr;
}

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
