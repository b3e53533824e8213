#include "app/Behaviours.h"
#include "app/Lectern.h"
#include "app/timeline/CloseClip.h"
#include "app/timeline/ContentClip.h"
#include "app/timeline/PageDialog.h"
#include "app/timeline/btnBack.h"
#include "runtime/Library.h"

namespace app {

namespace {
template <class T>
rt::Registry::Factory make() {
    return [] { return std::make_shared<T>(); };
}
}  // namespace

// The names a bundle gives these behaviours, as a symbol's own name or as its `class`: the
// document class, the exit and back controls, the content clip and the go-to-page dialog.
void registerShell(rt::Registry& registry, Session& session) {
    // The main timeline is made on the session of the runner that registered it.
    registry.add("Lectern", [&session] { return std::make_shared<Lectern>(session); });
    registry.add("CloseClip", make<CloseClip>());
    registry.add("btnBack", make<btnBack>());
    registry.add("mcCon", make<ContentClip>());
    registry.add("mcPageDialog", make<PageDialog>());
}

}  // namespace app
