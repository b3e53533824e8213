// The whole check of a built bundle's library with the app's behaviour classes: every symbol, what
// each places and the cycles among them. A start that reads the library by its index checks each
// symbol only when it is made, so the build runs this once for it. Exit 0, or the loader's one
// line and 1.
#include <iostream>

#include "app/AppState.h"
#include "app/Session.h"
#include "runtime/Library.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: check_library BUNDLE\n";
        return 2;
    }
    rt::Registry registry;
    app::Session session;
    app::registerBehaviours(registry, session);
    try {
        rt::Library::load(argv[1], &registry, /*byIndex=*/false);
    } catch (const rt::BundleError& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    return 0;
}
