// The more-apps list (self_advert/app_list.xml) as the app reads it: through the Files service
// from the bundle, on the real primer started headless, into a fresh strip each time. The list
// served is the input; every other file (the logos) is the bundle's own. A list that does not
// parse builds nothing; one that parses builds one item per row, with the row's address and
// type, each standing where the previous one ends; a logo the bundle refuses is never shown; a
// tap on the first item opens its address.
#include <cmath>
#include <cstdint>
#include <memory>
#include <pugixml.hpp>

#include "app/timeline/AppIcon.h"
#include "app/timeline/MoreAppsList.h"
#include "fuzz/FuzzCheck.h"
#include "runtime/Bitmap.h"
#include "runtime/ByteSource.h"
#include "tests/app/AppHarness.h"

namespace {

using lectern::fuzz::require;

// The bundle with its more-apps list replaced by the input.
class ListOverBundle : public rt::ByteSource {
  public:
    explicit ListOverBundle(std::shared_ptr<const rt::ByteSource> bundle)
        : _bundle(std::move(bundle)) {}
    std::string list;

    const std::string& where() const override { return _bundle->where(); }
    std::optional<std::string> read(const std::string& name) const override {
        if (isList(name)) return list;
        return _bundle->read(name);
    }
    bool contains(const std::string& name) const override {
        return isList(name) || _bundle->contains(name);
    }
    bool refuses(const std::string& name) const override { return _bundle->refuses(name); }
    std::string filePath(const std::string& name) const override {
        return isList(name) ? std::string() : _bundle->filePath(name);
    }

  private:
    static bool isList(const std::string& name) {
        return rt::normalBundleName(name) == app::MoreAppsList::kListPath;
    }
    std::shared_ptr<const rt::ByteSource> _bundle;
};

struct Primer {
    std::shared_ptr<ListOverBundle> files;
    std::unique_ptr<app::testing::AppHarness> app;
};

Primer& primer() {
    static Primer p = [] {
        Primer made;
        made.app = std::make_unique<app::testing::AppHarness>(
            app::testing::AppHarness::realBundle(), [&made](platform::HeadlessConfig& c) {
                made.files = std::make_shared<ListOverBundle>(c.bundle);
                c.bundle = made.files;
                c.parentGate = false;  // the tap's address is opened at once
            });
        return made;
    }();
    return p;
}

std::vector<app::AppIcon*> itemsOf(app::MoreAppsList& strip) {
    std::vector<app::AppIcon*> out;
    if (rt::Node* container = strip.childByName("app_container"))
        for (const auto& c : container->children())
            if (auto* item = dynamic_cast<app::AppIcon*>(c.get())) out.push_back(item);
    return out;
}

void checkItems(app::MoreAppsList& strip, const std::string& xml, const rt::ByteSource& bundle) {
    auto items = itemsOf(strip);
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size())) {
        require(items.empty() && strip.itemCount == 0, "a list that does not parse built items");
        return;
    }
    std::vector<pugi::xml_node> rows;
    for (pugi::xml_node row : doc.document_element().children("app")) rows.push_back(row);
    require(strip.itemCount == static_cast<int>(rows.size()), "the item count is not the rows");
    require(items.size() == rows.size(), "not one item per row");
    double position = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        app::AppIcon& item = *items[i];
        require(item.prop("app_url") == rows[i].child("app_url").text().as_string(),
                "an item's address is not its row's");
        require(item.prop("app_type") == rows[i].attribute("type").as_string(),
                "an item's type is not its row's");
        require(item.x() == position, "an item does not stand where the previous one ends");
        require(std::trunc(item.x()) == item.x(), "an item stands between whole units");
        position = app::MoreAppsList::nextPosition(position, item.backgroundWidth());
        std::string logo = rows[i].attribute("logo").as_string();
        rt::Node* icons = item.childByName("mcIcons");
        auto* pic = icons ? icons->child<rt::Bitmap>("pic") : nullptr;
        if (bundle.refuses(logo))
            require(!pic || !pic->surface(), "a logo from outside the bundle is shown: " + logo);
    }
}

void tapFirstItem(app::MoreAppsList& strip, app::testing::AppHarness& app) {
    auto items = itemsOf(strip);
    if (items.empty()) return;
    rt::Rect box = items.front()->stageBounds();
    double x = box.x + box.w / 2, y = box.y + box.h / 2;
    bool onItem = false;
    for (rt::Node* n = app.stage().hitTest(x, y); n; n = n->parent()) onItem |= n == items.front();
    if (!onItem) return;  // an item without a face there (an empty title and no logo)
    app.host().recorder().takeExternal();
    app.tapAt(x, y);
    auto opened = app.host().recorder().takeExternal();
    require(opened.size() == 1 && opened.front().url == items.front()->prop("app_url"),
            "a tap on an item did not open its address");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Primer& p = primer();
    p.files->list = lectern::fuzz::text(data, size);
    auto strip = std::dynamic_pointer_cast<app::MoreAppsList>(
        p.app->library().instantiateClip(app::MoreAppsList::kSymbol));
    require(strip != nullptr, "the primer has no more-apps strip");
    p.app->stage().root()->addChild(strip);
    strip->enterFirstFrame();
    p.app->host().runPosted();  // the list arrives, then the logos
    p.app->host().runPosted();
    if (p.files->list.size() > app::MoreAppsList::kMaxListBytes)
        require(itemsOf(*strip).empty(), "a list beyond the size limit built items");
    else
        checkItems(*strip, p.files->list, *p.files);
    tapFirstItem(*strip, *p.app);
    strip->removeFromParent();
    p.app->takeLog();
    return 0;
}
