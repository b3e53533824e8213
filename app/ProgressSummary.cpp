/*
 * Condenses the stored reading counts into day totals, the first page not yet visited and a tally
 * for each labelled chapter. Days come from the counts alone. Chapters also need the library,
 * because the number of items a page offers is found by walking the book symbol's placements.
 * Heard item ids are first grouped by page, then set against those page totals.
 */
#include "app/ProgressSummary.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>

#include "runtime/Library.h"
#include "runtime/Symbols.h"

namespace app {

namespace {

constexpr const char* kBook = "mcCon";
constexpr const char* kItemPrefix = "btn";

// Needs at least one digit after the prefix: "btn3" passes, while "btn" and "btnPlay" do not.
bool isItemName(const std::string& name) {
    const size_t prefix = std::char_traits<char>::length(kItemPrefix);
    return name.size() > prefix && name.compare(0, prefix, kItemPrefix) == 0 &&
           std::all_of(name.begin() + static_cast<long>(prefix), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// The numbered buttons under the placements, by path of instance names.
void collectItems(const rt::Library& library, const std::vector<rt::Placement>& placements,
                  const std::string& path, std::set<std::string>& items, int depth) {
    // Ends the recursion if a symbol contains itself, directly or through others.
    if (depth > 32) return;
    for (const rt::Placement& p : placements) {
        const rt::SymbolDef* def = library.symbol(p.symbol);
        if (!def) continue;
        std::string here = path.empty() ? p.name : path + "." + p.name;
        if (def->kind == rt::NodeKind::Button) {
            // Being a set, it counts a path once even when two placements on the page share it.
            if (isItemName(p.name)) items.insert(here);
        } else {
            // A clip inside a page shows its first frame: its panels stop there.
            std::vector<rt::Placement> first;
            for (const rt::Placement& c : def->children)
                if (c.from <= 1) first.push_back(c);
            collectItems(library, first, here, items, depth + 1);
        }
    }
}

int itemsOn(const rt::Library& library, const rt::SymbolDef& book, int page) {
    std::vector<rt::Placement> shown;
    for (const rt::Placement& p : book.children)
        if (p.from <= page && page <= p.to) shown.push_back(p);
    std::set<std::string> items;
    collectItems(library, shown, "", items, 0);
    return static_cast<int>(items.size());
}

// The page of an item id ("12/mcPanel.btn3"), and whether it names a numbered button.
int pageOfItem(const std::string& id) {
    const auto slash = id.find('/');
    const auto dot = id.rfind('.');
    // Without a slash, npos + 1 wraps to 0, so substr stays in range and the next test rejects the
    // id.
    const std::string last = id.substr(dot == std::string::npos ? slash + 1 : dot + 1);
    if (slash == std::string::npos || !isItemName(last)) return 0;
    int page = 0;
    for (size_t i = 0; i < slash; ++i) {
        // Testing before multiplying keeps page at 1000009 or below, so a long run of digits
        // cannot overflow the int.
        if (id[i] < '0' || id[i] > '9' || page > 100000) return 0;
        page = page * 10 + (id[i] - '0');
    }
    return page;
}

std::string dateText(std::chrono::sys_days day) {
    std::chrono::year_month_day ymd{day};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return text;
}

// Fields that cannot be read keep their defaults: "2024-05" gives 2024-05-01, and unreadable text
// gives 1970-01-01.
std::chrono::sys_days dateOf(const std::string& text) {
    int y = 1970;
    unsigned m = 1, d = 1;
    std::sscanf(text.c_str(), "%d-%u-%u", &y, &m, &d);
    return std::chrono::sys_days{std::chrono::year{y} / std::chrono::month{m} /
                                 std::chrono::day{d}};
}

}  // namespace

ProgressSummary ProgressSummary::of(const ReadingProgress::Counts& counts,
                                    const rt::Library& library, const std::string& today) {
    ProgressSummary summary;
    const std::chrono::sys_days last = dateOf(today);
    // Oldest day first, ending with today; a day without an entry still gets a row, with 0.
    for (int back = kDays - 1; back >= 0; --back) {
        std::string date = dateText(last - std::chrono::days{back});
        auto it = counts.days.find(date);
        summary.days.push_back({date, it == counts.days.end() ? 0.0 : it->second / 60.0});
    }
    const rt::SymbolDef* book = library.symbol(kBook);
    if (!book) return summary;
    // Page 1 is the index, so the search starts at 2. With no unvisited page, nextPage keeps its
    // initial value.
    for (int page = 2; page <= book->frames; ++page)
        if (!counts.pages.count(page)) {
            summary.nextPage = page;
            break;
        }
    // The frame goes first in the pair so that sorting puts chapters in page order, not label
    // order.
    std::vector<std::pair<int, std::string>> starts;
    for (const auto& [label, frame] : book->labels) starts.emplace_back(frame, label);
    std::sort(starts.begin(), starts.end());
    std::map<int, int> heardOn;
    for (const std::string& id : counts.heard)
        if (int page = pageOfItem(id)) ++heardOn[page];
    for (size_t i = 0; i < starts.size(); ++i) {
        Chapter chapter;
        chapter.label = starts[i].second;
        chapter.firstPage = starts[i].first;
        // With labels on pages 2 and 9, the first chapter covers 2 to 8. Two labels on one page
        // leave the earlier one empty.
        chapter.lastPage = i + 1 < starts.size() ? starts[i + 1].first - 1 : book->frames;
        for (int page = chapter.firstPage; page <= chapter.lastPage; ++page) {
            ++chapter.pages;
            chapter.pagesVisited += counts.pages.count(page) ? 1 : 0;
            const int items = itemsOn(library, *book, page);
            chapter.items += items;
            auto heard = heardOn.find(page);
            // Capped so that stored ids the page does not offer cannot push heard above the total:
            // 5 heard of 4 items counts as 4.
            chapter.itemsHeard += heard == heardOn.end() ? 0 : std::min(heard->second, items);
        }
        summary.chapters.push_back(chapter);
    }
    return summary;
}

}  // namespace app
