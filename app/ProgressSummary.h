#pragma once
#include <string>
#include <vector>

#include "app/ReadingProgress.h"

namespace rt {
class Library;
}

namespace app {

// What a progress screen shows of the reading progress: per chapter of the book, the pages
// visited and the items heard against how many it has; the minutes read on each of the last 14
// days; and the next page to read.
struct ProgressSummary {
    struct Chapter {
        // The chapter's frame label in the book's clip ("_5").
        std::string label;
        int firstPage = 0, lastPage = 0;
        int pagesVisited = 0, pages = 0;
        int itemsHeard = 0, items = 0;
        bool operator==(const Chapter&) const = default;
    };
    struct Day {
        std::string date;
        double minutes = 0;
        bool operator==(const Day&) const = default;
    };
    static constexpr int kDays = 14;

    std::vector<Chapter> chapters;
    // Oldest first, ending with `today`.
    std::vector<Day> days;
    // The first lesson page not visited yet; 0 once every one has been.
    int nextPage = 0;

    // Chapters run from their label's frame in the book's clip (`mcCon`) to the frame before
    // the next label's; a page's items are its numbered buttons (`btn1`, `btn07`...).
    static ProgressSummary of(const ReadingProgress::Counts& counts, const rt::Library& library,
                              const std::string& today);
};

}  // namespace app
