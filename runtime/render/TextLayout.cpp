#include "runtime/render/TextLayout.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/render/Fonts.h"

namespace rt {

TextField::LayoutCache::~LayoutCache() {
    if (layout) g_object_unref(layout);
}

namespace render {

namespace {

// One context per base direction, remade with the font set. The base direction is set on the
// context (not guessed per paragraph by pango) so that "left" and "right" alignment stay where
// the editor put them for Arabic text too.
struct Contexts {
    unsigned generation = 0;
    PangoContext* ltr = nullptr;
    PangoContext* rtl = nullptr;
};

PangoContext* makeContext(PangoFontMap* map, PangoDirection dir) {
    PangoContext* ctx = pango_font_map_create_context(map);
    cairo_font_options_t* opts = cairo_font_options_create();
    // Unhinted outlines and metrics keep a layout valid at every scale it is drawn at.
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(ctx, opts);
    cairo_font_options_destroy(opts);
    pango_context_set_base_dir(ctx, dir);
    pango_context_set_round_glyph_positions(ctx, FALSE);
    return ctx;
}

PangoContext* contextFor(PangoDirection dir) {
    static Contexts c;
    PangoFontMap* map = fontMap();
    if (!map) return nullptr;
    if (c.generation != fontGeneration() || !c.ltr) {
        if (c.ltr) g_object_unref(c.ltr);
        if (c.rtl) g_object_unref(c.rtl);
        c.ltr = makeContext(map, PANGO_DIRECTION_LTR);
        c.rtl = makeContext(map, PANGO_DIRECTION_RTL);
        c.generation = fontGeneration();
    }
    return dir == PANGO_DIRECTION_RTL ? c.rtl : c.ltr;
}

// The direction of the first strong letter, as the bidi algorithm picks a paragraph's base.
PangoDirection baseDirection(const char* text) {
    for (const char* p = text; *p; p = g_utf8_next_char(p)) {
        gunichar c = g_utf8_get_char(p);
        switch (g_unichar_get_script(c)) {
            case G_UNICODE_SCRIPT_ARABIC:
            case G_UNICODE_SCRIPT_HEBREW:
            case G_UNICODE_SCRIPT_SYRIAC:
            case G_UNICODE_SCRIPT_THAANA:
            case G_UNICODE_SCRIPT_NKO:
                if (g_unichar_isalpha(c)) return PANGO_DIRECTION_RTL;
                break;
            default:
                if (g_unichar_isalpha(c)) return PANGO_DIRECTION_LTR;
        }
    }
    return PANGO_DIRECTION_LTR;
}

constexpr double kMaxSize = 4096;
constexpr double kMaxExtent = 1 << 20;

double factor(int alignIndex) { return alignIndex == 0 ? 0.0 : alignIndex == 1 ? 0.5 : 1.0; }

void build(const TextField& field, TextField::LayoutCache& cache) {
    const TextStyle& st = field.style();
    // pango refuses text that is not UTF-8; a stray byte becomes U+FFFD instead.
    gchar* valid = g_utf8_make_valid(st.text.c_str(), static_cast<gssize>(st.text.size()));
    PangoContext* ctx = contextFor(baseDirection(valid));
    if (!ctx) {
        g_free(valid);
        return;
    }
    PangoLayout* layout = pango_layout_new(ctx);
    pango_layout_set_auto_dir(layout, FALSE);
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, st.font.c_str());
    // pango keeps sizes and widths as ints of 1/1024 units; values past these limits would
    // overflow them rather than draw anything sensible.
    double size = std::isfinite(st.size) ? std::clamp(st.size, 1.0, kMaxSize) : 1;
    pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
    pango_font_description_set_weight(desc, st.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    pango_layout_set_text(layout, valid, -1);
    g_free(valid);

    int align = st.align == TextStyle::Align::Left     ? 0
                : st.align == TextStyle::Align::Center ? 1
                                                       : 2;
    double boxW = std::isfinite(st.width) ? std::clamp(st.width, 0.0, kMaxExtent) : 0;
    double boxH = std::isfinite(st.height) ? std::clamp(st.height, 0.0, kMaxExtent) : 0;
    if (st.multiline && boxW > 0) {
        pango_layout_set_width(layout, static_cast<int>(boxW * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_alignment(layout, align == 0   ? PANGO_ALIGN_LEFT
                                           : align == 1 ? PANGO_ALIGN_CENTER
                                                        : PANGO_ALIGN_RIGHT);
    } else {
        pango_layout_set_single_paragraph_mode(layout, !st.multiline);
    }

    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    cache.width = static_cast<double>(logical.width) / PANGO_SCALE;
    cache.height = static_cast<double>(logical.height) / PANGO_SCALE;
    double lx = static_cast<double>(logical.x) / PANGO_SCALE;
    double ly = static_cast<double>(logical.y) / PANGO_SCALE;
    // A wrapped layout is already aligned inside its width; a single line is placed here.
    cache.originX = st.multiline && boxW > 0 ? 0 : (boxW - cache.width) * factor(align) - lx;
    int valign = st.valign == TextStyle::VAlign::Top      ? 0
                 : st.valign == TextStyle::VAlign::Middle ? 1
                                                          : 2;
    cache.originY = (boxH - cache.height) * factor(valign) - ly;
    cache.layout = layout;
}

}  // namespace

const TextField::LayoutCache& layoutOf(const TextField& field) {
    auto* c = field.layoutCache();
    if (c && c->version == field.version() && c->fontGeneration == fontGeneration()) return *c;
    auto fresh = std::make_shared<TextField::LayoutCache>();
    fresh->version = field.version();
    fresh->fontGeneration = fontGeneration();
    build(field, *fresh);
    field.setLayoutCache(fresh);
    return *fresh;
}

std::vector<std::string> fontFilesUsed(const TextField& field) {
    std::vector<std::string> files;
    PangoLayout* layout = layoutOf(field).layout;
    if (!layout) return files;
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
        if (!run || !run->item || !run->item->analysis.font) continue;
        PangoFont* font = run->item->analysis.font;
        if (!PANGO_IS_FC_FONT(font)) continue;
        FcPattern* pattern = pango_fc_font_get_pattern(PANGO_FC_FONT(font));
        FcChar8* file = nullptr;
        if (pattern && FcPatternGetString(pattern, FC_FILE, 0, &file) == FcResultMatch && file) {
            std::string f = reinterpret_cast<const char*>(file);
            if (std::find(files.begin(), files.end(), f) == files.end()) files.push_back(f);
        }
    } while (pango_layout_iter_next_run(it));
    pango_layout_iter_free(it);
    return files;
}

Rect caretRect(const TextField& field) {
    const auto& c = layoutOf(field);
    if (!c.layout) return {};
    // The layout's text went through g_utf8_make_valid, which keeps valid text byte for byte;
    // clamp in case invalid bytes changed its length.
    int len = static_cast<int>(std::strlen(pango_layout_get_text(c.layout)));
    int index = std::min(static_cast<int>(field.caret()), len);
    PangoRectangle strong;
    pango_layout_get_cursor_pos(c.layout, index, &strong, nullptr);
    double h = static_cast<double>(strong.height) / PANGO_SCALE;
    if (h <= 0) h = field.style().size;
    return {c.originX + static_cast<double>(strong.x) / PANGO_SCALE,
            c.originY + static_cast<double>(strong.y) / PANGO_SCALE, 0, h};
}

}  // namespace render
}  // namespace rt
