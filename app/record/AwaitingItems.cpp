/*
 * Walks the pages of one clip, gathers the recordings that the symbols on each page can start, and
 * lists those the voices service still awaits. Both sets in itemsAwaitingVoice() live across the
 * page loop, so the first page to reach an item claims it.
 */
#include "app/record/AwaitingItems.h"

#include <set>

#include "runtime/Library.h"

namespace app {

namespace {

constexpr const char* kPages = "mcCon";

// Every recording a symbol can start, its own frames' first, then those of what it places.
void recordingsOf(const rt::Library& library, const std::string& name, std::set<std::string>& seen,
                  std::vector<std::string>& out) {
    // A symbol already walked adds nothing, which also ends the recursion where symbols place each
    // other in a circle.
    if (!seen.insert(name).second) return;
    const rt::SymbolDef* def = library.symbol(name);
    if (!def) return;
    for (const auto& [frame, ids] : def->sounds) out.insert(out.end(), ids.begin(), ids.end());
    for (const auto* placements : {&def->children, &def->up, &def->over, &def->down, &def->hit})
        for (const rt::Placement& p : *placements) recordingsOf(library, p.symbol, seen, out);
}

}  // namespace

std::vector<AwaitingItem> itemsAwaitingVoice(const rt::Library& library,
                                             const platform::OwnVoices& voices) {
    std::vector<AwaitingItem> out;
    const rt::SymbolDef* pages = library.symbol(kPages);
    if (!pages) return out;
    std::set<std::string> seenSymbols, listed;
    for (int page = 1; page <= pages->frames; ++page) {
        std::vector<std::string> ids;
        for (const rt::Placement& p : pages->children)
            if (p.from <= page && page <= p.to) recordingsOf(library, p.symbol, seenSymbols, ids);
        // Different symbols can hold the same id; listed lets only the first through.
        for (const std::string& id : ids)
            if (voices.awaiting(id) && listed.insert(id).second) out.push_back({id, page});
    }
    return out;
}

}  // namespace app
