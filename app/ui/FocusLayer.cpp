/*
 * Finds the layer by testing candidates from the top down and returning the first that shows, so
 * the order of the tests is the stacking order.
 */
#include "app/ui/FocusLayer.h"

#include "app/Lectern.h"
#include "app/Session.h"
#include "app/ui/ParentGate.h"

namespace app {

rt::Node* focusLayer(Lectern& document) {
    const Session& session = document.session();
    if (auto gate = ParentGate::current(session)) return gate.get();
    // The opener fills creditWindow before it places the overlay, so being on stage is checked
    // too.
    if (session.creditWindow && session.creditWindow->onStage()) return session.creditWindow.get();
    if (rt::Node* dialog = document.childByName("mcPageDialog"); dialog && dialog->visible())
        return dialog;
    if (const rt::Node* con = document.childByName("mcCon")) {
        const rt::Node* marks = con->childByName("mcBookMe");
        rt::Node* list = marks ? marks->childByName("mcWinBookList") : nullptr;
        if (list && list->visible()) return list;
    }
    return &document;
}

}  // namespace app
