/*
 * Finds a node's main timeline through its session, and defines the label constant.
 */
#include "app/Lectern.h"
#include "app/Session.h"

namespace app {

const std::string Lectern::GAME_LABEL = "_1_2";

Lectern* Lectern::of(const rt::Node& node) {
    Session* session = Session::of(node);
    return session ? session->getInstance() : nullptr;
}

}  // namespace app
