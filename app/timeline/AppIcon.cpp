#include "app/timeline/AppIcon.h"

#include <algorithm>

#include "platform/Services.h"
#include "runtime/Bitmap.h"
#include "runtime/TextField.h"

namespace app {

double AppIcon::labelWidthFor(double measured) {
    return std::max(measured + kLabelPadding, kMinLabelWidth);
}

double AppIcon::setTitle(const std::string& title) {
    auto* label = child<rt::TextField>("txtLabel");
    double labelWidth = kMinLabelWidth;
    if (label) {
        label->setText(title);
        labelWidth = labelWidthFor(title.empty() ? 0 : label->textWidth());
        label->setWidth(labelWidth);
    }
    _bgWidth = labelWidth;
    if (rt::Node* bg = childByName("mcBg")) bg->setWidth(_bgWidth);
    if (label) label->setX((_bgWidth - labelWidth) / 2);
    if (rt::Node* icons = childByName("mcIcons")) icons->setX((_bgWidth - kLogoSize) / 2);
    return _bgWidth;
}

void AppIcon::loadLogo(const std::string& name) {
    AppContext* app = context();
    platform::Files* files = app ? app->services().files : nullptr;
    // A name that would leave the bundle gets no picture holder at all.
    if (!files || rt::normalBundleName(name).empty()) return;
    rt::Node* icons = childByName("mcIcons");
    if (!icons) return;
    auto* pic = icons->child<rt::Bitmap>("pic");
    if (!pic) {
        auto made = std::make_shared<rt::Bitmap>();
        made->setName("pic");
        icons->addChild(made);
        pic = made.get();
    }
    std::weak_ptr<rt::Node> weak = pic->weak();
    // The picture arrives after the list is built, as a loader's completion does.
    files->load(
        name,
        [weak, name](const std::string& bytes) {
            auto node = weak.lock();
            auto* bitmap = dynamic_cast<rt::Bitmap*>(node.get());
            // A picture that does not decode leaves the logo empty; the item still works.
            if (!bitmap || !bitmap->loadPngBytes(bytes, "logo:" + rt::normalBundleName(name)))
                return;
            bitmap->setBox(kLogoSize, kLogoSize);
            bitmap->smoothing = true;
        },
        [](platform::Files::LoadError) {});
}

}  // namespace app
