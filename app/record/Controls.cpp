/*
 * Builds the shapes, text fields and tappable clips of the screens made in code. button() is
 * composed of panel() and label(), so a change to either shows in its face or caption; onTap()
 * wires the action separately, once the control exists.
 */
#include "app/record/Controls.h"

namespace app::controls {

std::shared_ptr<rt::Shape> panel(double x, double y, double w, double h, rt::Color fill,
                                 double radius) {
    // Drawn at its own origin and then moved, so that scaling the shape later keeps its left edge
    // in place.
    auto shape = std::make_shared<rt::Shape>();
    shape->drawRect(0, 0, w, h, fill, radius);
    shape->setX(x);
    shape->setY(y);
    return shape;
}

std::shared_ptr<rt::TextField> label(const std::string& name, const std::string& text, double x,
                                     double y, double w, double h, double size, rt::Color color,
                                     bool centred, bool multiline) {
    auto field = std::make_shared<rt::TextField>();
    field->setName(name);
    rt::TextStyle style;
    style.size = size;
    style.color = color;
    style.width = w;
    style.height = h;
    style.multiline = multiline;
    style.align = centred ? rt::TextStyle::Align::Center : rt::TextStyle::Align::Left;
    style.valign = rt::TextStyle::VAlign::Middle;
    field->setStyle(style);
    field->setText(text);
    field->setX(x);
    field->setY(y);
    field->setMouseEnabled(false);
    return field;
}

std::shared_ptr<rt::Clip> button(const std::string& name, const std::string& caption, double x,
                                 double y, double w, double h, rt::Color fill) {
    auto clip = std::make_shared<rt::Clip>();
    clip->setName(name);
    clip->setX(x);
    clip->setY(y);
    // A radius of half the height makes round ends: 44 for a button 88 high.
    clip->addChild(panel(0, 0, w, h, fill, h / 2));
    // 8 units stay free on either side: a button 210 wide has a caption box 194 wide.
    clip->addChild(label("txtCaption", caption, 8, 0, w - 16, h, 26, {1, 1, 1, 1}, true));
    clip->setMouseChildren(false);
    return clip;
}

void onTap(rt::Node& node, const std::string& key, std::function<void()> action) {
    node.addEventListener(rt::EventType::Click, key,
                          [action = std::move(action)](rt::Event&) { action(); });
}

}  // namespace app::controls
