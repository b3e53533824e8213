#include "runtime/render/TextLayout.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/render/RenderContext.h"

namespace rt {

TextField::LayoutCache::~LayoutCache() {
    for (auto& p : passes) {
        pango_glyph_string_free(p.glyphs);
        g_object_unref(p.font);
    }
    if (layout) g_object_unref(layout);
}

namespace render {

namespace {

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

// Which mark colour each glyph of a run takes: -1 for the text's own colour. Colour is decided
// after shaping, glyph by glyph, so the letters and marks stand exactly where they would
// uncoloured. A mark is a glyph without advance in a cluster that holds coloured marks; the font
// may draw several marks of a cluster as one glyph or a positioned variant, so a glyph that is
// the nominal glyph of one of them takes that mark's colour, any other the colour of the first
// mark no glyph of the cluster names. Letters, and the stretches some fonts insert under a
// mark, keep the text's colour.
std::vector<int> glyphColours(const PangoGlyphItem& run, const char* text,
                              const MarkColours& marks) {
    const PangoGlyphString* g = run.glyphs;
    const PangoItem* item = run.item;
    std::vector<int> out(static_cast<size_t>(g->num_glyphs), -1);
    hb_font_t* hb = pango_font_get_hb_font(item->analysis.font);
    auto colourOf = [&marks](gunichar c) {
        for (size_t k = 0; k < marks.size(); ++k)
            if (marks[k].mark == static_cast<char32_t>(c)) return static_cast<int>(k);
        return -1;
    };
    for (int i = 0; i < g->num_glyphs;) {
        int cluster = g->log_clusters[i];
        int j = i;
        while (j < g->num_glyphs && g->log_clusters[j] == cluster) ++j;
        // the cluster's text runs to the next cluster start in logical order
        int end = item->length;
        for (int k = 0; k < g->num_glyphs; ++k)
            if (g->log_clusters[k] > cluster) end = std::min(end, g->log_clusters[k]);
        std::vector<std::pair<gunichar, int>> coloured;  // the cluster's marks that have a colour
        for (const char* p = text + item->offset + cluster; p < text + item->offset + end;
             p = g_utf8_next_char(p)) {
            gunichar c = g_utf8_get_char(p);
            if (int k = colourOf(c); k >= 0) coloured.push_back({c, k});
        }
        if (!coloured.empty()) {
            std::vector<bool> named(coloured.size(), false);
            std::vector<int> loose;
            for (int k = i; k < j; ++k) {
                if (g->glyphs[k].geometry.width != 0) continue;
                bool matched = false;
                for (size_t m = 0; m < coloured.size() && !matched; ++m) {
                    hb_codepoint_t nominal = 0;
                    if (hb && hb_font_get_nominal_glyph(hb, coloured[m].first, &nominal) &&
                        nominal == g->glyphs[k].glyph) {
                        out[static_cast<size_t>(k)] = coloured[m].second;
                        named[m] = matched = true;
                    }
                }
                if (!matched) loose.push_back(k);
            }
            int rest = coloured.front().second;
            for (size_t m = 0; m < coloured.size(); ++m)
                if (!named[m]) {
                    rest = coloured[m].second;
                    break;
                }
            for (int k : loose) out[static_cast<size_t>(k)] = rest;
        }
        i = j;
    }
    return out;
}

// The layout drawn as glyph strings in passes of one colour each: a copy of each run per colour,
// its other glyphs made empty, so every glyph keeps its place and advance.
void colourPasses(PangoLayout* layout, const MarkColours& marks, TextField::LayoutCache& cache) {
    const char* text = pango_layout_get_text(layout);
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    bool any = false;
    std::vector<TextField::LayoutCache::GlyphPass> passes;
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
        if (!run || !run->item || !run->item->analysis.font) continue;
        PangoRectangle logical;
        pango_layout_iter_get_run_extents(it, nullptr, &logical);
        double x = static_cast<double>(logical.x) / PANGO_SCALE;
        double y = static_cast<double>(pango_layout_iter_get_baseline(it)) / PANGO_SCALE;
        std::vector<int> colours = glyphColours(*run, text, marks);
        std::vector<int> used{-1};
        for (int c : colours)
            if (std::find(used.begin(), used.end(), c) == used.end()) used.push_back(c);
        any = any || used.size() > 1;
        for (int c : used) {
            PangoGlyphString* copy = pango_glyph_string_copy(run->glyphs);
            for (int k = 0; k < copy->num_glyphs; ++k)
                if (colours[static_cast<size_t>(k)] != c) copy->glyphs[k].glyph = PANGO_GLYPH_EMPTY;
            auto* font = static_cast<PangoFont*>(g_object_ref(run->item->analysis.font));
            passes.push_back(
                {font, copy, x, y,
                 c < 0 ? std::nullopt : std::optional<Color>(marks[static_cast<size_t>(c)].color)});
        }
    } while (pango_layout_iter_next_run(it));
    pango_layout_iter_free(it);
    // a text without a coloured mark is drawn whole, as any other
    if (any) cache.passes = std::move(passes);
}

// The narrowest wrap width, in pango units, that keeps the text on as many lines as `width`
// gives it, so that its lines come out even: a last line of one short word reads as an
// afterthought, and a row's text wrapped at run time cannot be balanced by hand.
int balancedWidth(PangoLayout* layout, int width) {
    const int lines = pango_layout_get_line_count(layout);
    if (lines < 2) return width;
    // Pango cuts a word only on a line of its own, which would take one more line: a narrower
    // width on as many lines breaks between words alone.
    auto keeps = [&](int w) {
        pango_layout_set_width(layout, w);
        return pango_layout_get_line_count(layout) == lines;
    };
    int lo = width / lines, hi = width;  // lines no wider than `lo` need more of them
    while (hi - lo > PANGO_SCALE / 4) {
        int mid = lo + (hi - lo) / 2;
        if (keeps(mid))
            hi = mid;
        else
            lo = mid;
    }
    pango_layout_set_width(layout, hi);
    return hi;
}

void build(const TextField& field, RenderContext& context, TextField::LayoutCache& cache) {
    const TextStyle& st = field.style();
    // pango refuses text that is not UTF-8; a stray byte becomes U+FFFD instead.
    gchar* valid = g_utf8_make_valid(st.text.c_str(), static_cast<gssize>(st.text.size()));
    PangoContext* ctx = context.textContext(baseDirection(valid) == PANGO_DIRECTION_RTL);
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
    double wrapW = boxW;
    if (st.multiline && boxW > 0) {
        pango_layout_set_width(layout, static_cast<int>(boxW * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_alignment(layout, align == 0   ? PANGO_ALIGN_LEFT
                                           : align == 1 ? PANGO_ALIGN_CENTER
                                                        : PANGO_ALIGN_RIGHT);
        // Text being typed keeps its breaks where the typist expects them.
        if (!st.input)
            wrapW =
                static_cast<double>(balancedWidth(layout, static_cast<int>(boxW * PANGO_SCALE))) /
                PANGO_SCALE;
    } else {
        pango_layout_set_single_paragraph_mode(layout, !st.multiline);
    }

    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    cache.width = static_cast<double>(logical.width) / PANGO_SCALE;
    cache.height = static_cast<double>(logical.height) / PANGO_SCALE;
    double lx = static_cast<double>(logical.x) / PANGO_SCALE;
    double ly = static_cast<double>(logical.y) / PANGO_SCALE;
    // A wrapped layout is already aligned inside its wrap width, which is placed in the box as a
    // single line is.
    cache.originX = st.multiline && boxW > 0 ? (boxW - wrapW) * factor(align)
                                             : (boxW - cache.width) * factor(align) - lx;
    int valign = st.valign == TextStyle::VAlign::Top      ? 0
                 : st.valign == TextStyle::VAlign::Middle ? 1
                                                          : 2;
    cache.originY = (boxH - cache.height) * factor(valign) - ly;
    cache.layout = layout;
    if (st.markColours && !st.markColours->empty()) colourPasses(layout, *st.markColours, cache);
}

}  // namespace

const TextField::LayoutCache& layoutOf(const TextField& field) {
    RenderContext* context = field.renderContext();
    const uint64_t generation = context ? context->fontGeneration() : 0;
    auto* c = field.layoutCache();
    if (c && c->version == field.version() && c->fontGeneration == generation) return *c;
    auto fresh = std::make_shared<TextField::LayoutCache>();
    fresh->version = field.version();
    fresh->fontGeneration = generation;
    if (context) {
        std::lock_guard lock(context->textLock());
        build(field, *context, *fresh);
    }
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
