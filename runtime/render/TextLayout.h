#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/TextField.h"

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoFont PangoFont;
typedef struct _PangoGlyphString PangoGlyphString;

namespace rt {

// A text field's pango layout, made once per version of the field's text and style, render
// context and font set. Sizes are in the field's own units: layouts are made without hinting, so
// they do not depend on the scale they are drawn at.
struct TextField::LayoutCache {
    LayoutCache() = default;
    ~LayoutCache();
    LayoutCache(const LayoutCache&) = delete;
    LayoutCache& operator=(const LayoutCache&) = delete;

    unsigned version = 0;
    uint64_t fontGeneration = 0;
    PangoLayout* layout = nullptr;    // null when no fonts are installed
    double width = 0, height = 0;     // logical extents
    double originX = 0, originY = 0;  // where the layout is drawn in the box (align, valign)
    // A text with coloured marks is drawn as these glyph strings, each at its run's place (x, and
    // y its baseline, from the layout's origin) in its colour (none: the text's own colour).
    struct GlyphPass {
        PangoFont* font;
        PangoGlyphString* glyphs;
        double x, y;
        std::optional<Color> color;
    };
    std::vector<GlyphPass> passes;
};

namespace render {

// The field's current layout, made or remade as needed. Without a render context, or before
// fonts are installed in it, there is nothing to lay out with: the layout is null and the sizes
// are 0.
const TextField::LayoutCache& layoutOf(const TextField& field);

// The font files the field's layout actually draws with, in order of first use.
std::vector<std::string> fontFilesUsed(const TextField& field);

// The caret's box in the field's units (x, y, 0, line height); the caret is a byte index.
Rect caretRect(const TextField& field);

}  // namespace render
}  // namespace rt
