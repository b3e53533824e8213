#include "runtime/render/RenderContext.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>

namespace rt::render {

namespace {

// Font sets are numbered across contexts: the one counter every context of the process shares,
// atomic so that contexts on several threads may install fonts at once.
std::atomic<uint64_t> g_fontSets{0};

// Fontconfig compares family names without case and blanks.
std::string familyKey(const std::string& family) {
    std::string k;
    for (char c : family)
        if (c != ' ') k += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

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

}  // namespace

RenderContext::RenderContext() = default;

RenderContext::~RenderContext() {
    // The shapes' pictures may outlive the context in their shapes; they stop counting here.
    _large.dropAll();
    if (_ltr) g_object_unref(_ltr);
    if (_rtl) g_object_unref(_rtl);
    if (_map) g_object_unref(_map);
}

void RenderContext::setFonts(PangoFontMap* map, std::vector<std::string> families) {
    std::lock_guard lock(_fontLock);
    if (_map) g_object_unref(_map);
    _map = map;
    _families = std::move(families);
    _generation.store(g_fontSets.fetch_add(1, std::memory_order_relaxed) + 1,
                      std::memory_order_release);
}

bool RenderContext::fontsInstalled() const { return fontMap() != nullptr; }

PangoFontMap* RenderContext::fontMap() const {
    std::lock_guard lock(_fontLock);
    return _map;
}

std::vector<std::string> RenderContext::installedFamilies() const {
    std::lock_guard lock(_fontLock);
    return _families;
}

bool RenderContext::sameFamily(const std::string& a, const std::string& b) {
    return familyKey(a) == familyKey(b);
}

bool RenderContext::familyInstalled(const std::string& family) const {
    std::lock_guard lock(_fontLock);
    return std::any_of(_families.begin(), _families.end(),
                       [&](const std::string& f) { return sameFamily(f, family); });
}

uint64_t RenderContext::fontGeneration() const {
    return _generation.load(std::memory_order_acquire);
}

PangoContext* RenderContext::textContext(bool rightToLeft) {
    // The base direction is set on the context (not guessed per paragraph by pango) so that
    // "left" and "right" alignment stay where the editor put them for Arabic text too.
    PangoFontMap* map = nullptr;
    uint64_t generation = 0;
    {
        std::lock_guard lock(_fontLock);
        map = _map;
        generation = _generation.load(std::memory_order_relaxed);
    }
    if (!map) return nullptr;
    if (_contextGeneration != generation || !_ltr) {
        if (_ltr) g_object_unref(_ltr);
        if (_rtl) g_object_unref(_rtl);
        _ltr = makeContext(map, PANGO_DIRECTION_LTR);
        _rtl = makeContext(map, PANGO_DIRECTION_RTL);
        _contextGeneration = generation;
    }
    return rightToLeft ? _rtl : _ltr;
}

}  // namespace rt::render
