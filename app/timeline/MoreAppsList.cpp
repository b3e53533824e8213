/*
 * Loads an XML list on the first frame and lays its rows out as a horizontal line of icons that
 * open links. The file service hands the text to buildList, which creates, fills and places each
 * icon, stores its address in the icon's properties and wires it. A press records its position in
 * the list, and the release measures its travel from there before asking the parent and opening
 * the address.
 */
#include "app/timeline/MoreAppsList.h"

#include <cmath>
#include <iterator>
#include <pugixml.hpp>

#include "app/timeline/AppIcon.h"
#include "platform/Services.h"
#include "runtime/Library.h"

namespace app {

namespace {
constexpr const char* kKey = "McApps";
}

MoreAppsList::MoreAppsList() {
    addFrameScript(1, [this] { firstFrame(); });
}

double MoreAppsList::nextPosition(double position, double width) {
    // At 0 with width 85.6 and the gap of 10, the sum 95.6 is cut to 95, so positions stay whole.
    return std::trunc(position + width + kGap);
}

bool MoreAppsList::isTap(double pressX, double releaseX) {
    // The limit is inclusive: from a press at 200, releases from 100 to 300 count as taps.
    return std::abs(releaseX - pressX) <= kTapDistance;
}

void MoreAppsList::firstFrame() {
    itemCount = 0;
    loadList();
    _pressX = 0;
}

void MoreAppsList::loadList() {
    AppContext* app = context();
    if (!app) return;
    platform::Files* files = app->services().files;
    if (!files) {
        app->log("IO Error: Unable to load xml file.");
        return;
    }
    // The load may finish after the list is gone; then its text is dropped.
    std::weak_ptr<rt::Node> weak = weak_from_this();
    files->load(
        kListPath,
        [weak, app](const std::string& text) {
            auto self = std::static_pointer_cast<MoreAppsList>(weak.lock());
            if (!self) return;
            if (text.size() > kMaxListBytes) {
                app->log("IO Error: Unable to load xml file.");
                return;
            }
            self->buildList(text);
        },
        [app](platform::Files::LoadError error) {
            app->log(error == platform::Files::LoadError::Security
                         ? "Security Error: Unable to load xml file."
                         : "IO Error: Unable to load xml file.");
        });
}

void MoreAppsList::buildList(const std::string& xml) {
    pugi::xml_document doc;
    // pugixml takes the byte-order mark and the missing declaration in its stride.
    if (!doc.load_buffer(xml.data(), xml.size())) return;
    pugi::xml_node root = doc.document_element();
    rt::Node* container = childByName("app_container");
    const rt::Library* lib = library();

    auto rows = root.children("app");
    // Counts the rows in the list, not the icons built, so it keeps its value when the loop stops
    // early.
    itemCount = static_cast<int>(std::distance(rows.begin(), rows.end()));

    double position = 0;
    for (pugi::xml_node row : rows) {
        if (!container || !lib) break;
        auto item = std::dynamic_pointer_cast<AppIcon>(lib->instantiateClip(AppIcon::kSymbol));
        if (!item) break;
        container->addChild(item);
        item->enterFirstFrame();
        item->loadLogo(row.attribute("logo").as_string());
        double width = item->setTitle(row.attribute("title").as_string());
        item->setX(position);
        position = nextPosition(position, width);
        item->props()["app_type"] = row.attribute("type").as_string();
        item->props()["app_url"] = row.child("app_url").text().as_string();
        wireItem(*item);
    }
    // Runs after the loop because the container's width depends on the icons in it: at x 20 and
    // width 500 the background becomes 520 wide.
    if (rt::Node* bg = childByName("mcBg")) {
        double covered = container ? container->width() : 0;
        bg->setWidth((container ? container->x() : 0) + covered);
    }
}

void MoreAppsList::wireItem(rt::Node& item) {
    std::weak_ptr<rt::Node> weakSelf = weak_from_this();
    std::weak_ptr<rt::Node> weakItem = item.weak();
    item.addEventListener(rt::EventType::PointerDown, kKey, [weakSelf](rt::Event& e) {
        if (auto self = std::static_pointer_cast<MoreAppsList>(weakSelf.lock()))
            self->_pressX = rt::wholeUnits(e.stageX);
    });
    item.addEventListener(rt::EventType::PointerUp, kKey, [weakSelf, weakItem](rt::Event& e) {
        auto self = std::static_pointer_cast<MoreAppsList>(weakSelf.lock());
        auto target = weakItem.lock();
        if (!self || !target || !isTap(self->_pressX, e.stageX)) return;
        AppContext* app = self->context();
        if (!app) return;
        // Copied out as a string, so the callback needs neither the icon nor the list to still
        // exist.
        std::string url = target->prop("app_url");
        app->askParent("app " + url, [app, url] {
            if (platform::Browser* browser = app->services().browser) browser->open(url, "_blank");
        });
    });
}

}  // namespace app
