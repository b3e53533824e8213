/*
 * Ties symbol names to the classes behind them, each through a factory that makes a fresh clip;
 * the two caption symbols share one class.
 */
#include "app/Behaviours.h"
#include "app/timeline/BarBgBookRow.h"
#include "app/timeline/BookmarkControl.h"
#include "app/timeline/LangCaption.h"
#include "runtime/Library.h"

namespace app {

void registerBookmarks(rt::Registry& registry) {
    registry.add("mcBookMe", [] { return std::make_shared<BookmarkControl>(); });
    registry.add("BarBgBookRow", [] { return std::make_shared<BarBgBookRow>(); });
    for (const char* caption : {"bookmarkTopBorder", "lblBookmarkThisPage"})
        registry.add(caption, [] { return std::make_shared<LangCaption>(); });
}

}  // namespace app
