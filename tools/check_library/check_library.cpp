// The whole check of a built bundle's library with the app's behaviour classes: every symbol, what
// each places and the cycles among them. A start that reads the library by its index checks each
// symbol only when it is made, so the build runs this once for it. Exit 0, or the loader's one
// line and 1.
#include <iostream>

#include "app/AppState.h"
#include "app/Session.h"
#include "runtime/ByteSource.h"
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
        auto bundle = rt::openBundle(argv[1]);
        const std::string name = bundle->describe("library.json");
        auto text = bundle->read("library.json");
        if (!text) throw rt::BundleError("lectern: " + name + ": cannot be read");
        rt::Library::parse(*text, bundle, &registry, name, true);
    } catch (const rt::BundleError& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    return 0;
}
