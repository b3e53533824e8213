#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/Geometry.h"
#include "runtime/NodeKind.h"

namespace rt {

// Definitions read from the symbol library (docs/BUNDLE.md). They are immutable once loaded and
// shared by every instance made from them.

struct Placement {
    std::string name;    // instance name, may be empty
    std::string symbol;  // library symbol to instantiate
    int from = 1;
    int to = 1;
    double x = 0, y = 0, scaleX = 1, scaleY = 1, alpha = 1;
    bool visible = true;
};

struct GradientStop {
    double offset = 0;
    Color color;
};

struct Paint {
    enum class Kind { None, Solid, Linear };
    Kind kind = Kind::None;
    Color color;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::vector<GradientStop> stops;
};

struct ShapeItem {
    enum class Type { Rect, Circle, Ellipse, Poly, Line };
    Type type = Type::Rect;
    double x = 0, y = 0, w = 0, h = 0, r = 0;  // rect (r: corner radius), circle (x,y centre)
    double rx = 0, ry = 0;                     // ellipse radii, centre in x,y
    std::vector<double> points;                // poly and line: x0,y0,x1,y1,...
    bool closed = true;
    Paint fill;
    Paint stroke;
    double lineWidth = 1;
    Rect bounds() const;
};

// Colours of single combining marks (vowel marks), drawn apart from the letters they sit on.
struct MarkColour {
    char32_t mark = 0;
    Color color;
};
using MarkColours = std::vector<MarkColour>;

struct TextStyle {
    std::string text;
    std::string font = "Andika";
    double size = 24;
    Color color{0, 0, 0, 1};
    double width = 100, height = 30;
    enum class Align { Left, Center, Right } align = Align::Left;
    enum class VAlign { Top, Middle, Bottom } valign = VAlign::Top;
    bool bold = false;
    bool multiline = false;
    bool input = false;
    std::string restrict;  // e.g. "0-9"; empty: any character
    std::optional<Color> background;
    std::optional<Color> border;
    // The bundle's mark colours, for a text that asks for them; null: every mark in `color`.
    std::shared_ptr<const MarkColours> markColours;
};

struct SymbolDef {
    std::string name;
    NodeKind kind = NodeKind::Clip;
    std::string className;  // behaviour class, when not registered under `name`
    // clip
    int frames = 1;
    std::map<std::string, int> labels;
    std::map<int, std::string> labelAt;
    std::vector<Placement> children;
    std::map<int, std::vector<std::string>> sounds;
    std::map<int, std::vector<std::string>> actions;
    std::map<std::string, std::string> props;
    // button
    std::vector<Placement> up, over, down, hit;
    // text
    TextStyle text;
    // shape
    std::vector<ShapeItem> items;
    // bitmap
    std::string image;
    double bmpWidth = 0, bmpHeight = 0;
};

}  // namespace rt
