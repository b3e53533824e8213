// The go-to-page dialog of the primer's reader: the input is typed into its field, then Enter.
// The typed number is read as the dialog reads it (digits only; any length saturates above the
// last page), the field keeps only as many digits as the last page's number has, and Enter goes
// to the page the field names when it is one of the book's, else leaves the page and the dialog
// as they were. The app is kept from one input to the next, the dialog opened anew for each.
#include <cstdint>
#include <memory>

#include "app/timeline/PageDialog.h"
#include "fuzz/FuzzCheck.h"
#include "runtime/TextField.h"
#include "tests/app/AppHarness.h"

namespace {

using app::PageDialog;
using lectern::fuzz::require;

constexpr int kEnter = 13;
constexpr int kBackspace = 8;

// The typed number's exact value where it is small, checked against the dialog's reading.
void checkReading(const std::string& typed) {
    auto page = PageDialog::parsePage(typed);
    bool digits = typed.find_first_not_of("0123456789") == std::string::npos;
    require(page.has_value() == digits, "a page read from other than digits, or digits refused");
    if (!page) return;
    size_t first = typed.find_first_not_of('0');
    std::string significant = first == std::string::npos ? "" : typed.substr(first);
    if (significant.size() <= 17)
        require(*page == (significant.empty() ? 0 : std::stoll(significant)), "a wrong page read");
    else
        require(*page >= 100000000000000000LL, "a long number read below the last page");
}

app::testing::AppHarness& reader() {
    static auto app = [] {
        auto made =
            std::make_unique<app::testing::AppHarness>(app::testing::AppHarness::realBundle());
        made->advance(500);
        made->click("btnPlay");
        made->advance(1000);
        return made;
    }();
    return *app;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string typed = lectern::fuzz::text(data, size);
    checkReading(typed);

    app::testing::AppHarness& app = reader();
    int before = app.state().page.value_or(0);
    require(before >= 1, "the reader shows no page");
    app.click("btnPage");
    app.advance(200);
    require(app.shown("mcPageDialog"), "the dialog did not open");
    auto* field = app.at<rt::TextField>("mcPageDialog.txtPage");
    require(field != nullptr, "the dialog has no page field");
    app.click("mcPageDialog.txtPage");
    while (!field->text().empty()) app.key(kBackspace);
    app.type(typed);
    // What the next displayed frame shows: a number too long is cut back before it is drawn.
    app.frames(1);

    const std::string last = app.at<rt::TextField>("mcPageDialog.txtMax")->text();
    std::string kept;
    for (char c : typed)
        if (c >= '0' && c <= '9' && kept.size() < last.size()) kept += c;
    require(field->text() == kept, "the field holds '" + field->text() + "', not '" + kept + "'");

    app.key(kEnter);
    auto page = PageDialog::parsePage(kept);
    bool goes = page && *page >= 1 && *page <= std::stoll(last);
    require(app.state().page == (goes ? static_cast<int>(*page) : before), "Enter went wrong");
    require(app.shown("mcPageDialog") == !goes,
            "the dialog stayed after a jump, or closed without");
    if (!goes) app.click("mcPageDialog.btnCancel");
    app.advance(100);
    return 0;
}
