// Draws Arabic texts for the content builder's ink measures, many in one process: measure_ink
// SIZE_PX MARGIN_PX reads lines "FAMILY<TAB>TEXT" from its input and answers each with a line
// "WIDTH HEIGHT" and then WIDTH*HEIGHT bytes, the grey of each pixel, row by row. A text is laid
// out as the runtime lays it out (right to left, one paragraph, no hinting, unrounded glyph
// positions), drawn black on white with MARGIN_PX around its logical box, with the fonts that
// FONTCONFIG_FILE names. A text that cannot be drawn is answered "ERROR <why>".
#include <cairo.h>
#include <pango/pangocairo.h>

#include <charconv>
#include <clocale>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

int positiveArg(const char* arg) {
    std::string_view text = arg;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value > 0 ? value : 0;
}

class InkDrawer {
  public:
    InkDrawer(int sizePx, int marginPx)
        : _context(pango_font_map_create_context(pango_cairo_font_map_get_default())),
          _sizePx(sizePx),
          _marginPx(marginPx) {
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        // The line's ascent and descent in whole pixels, as pango-view's drawings have them, so
        // the measures are those taken with it; the glyphs themselves stay where they fall.
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(_context, options);
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(_context, 96);
        pango_context_set_round_glyph_positions(_context, FALSE);
        pango_context_set_base_dir(_context, PANGO_DIRECTION_RTL);
    }
    ~InkDrawer() { g_object_unref(_context); }
    InkDrawer(const InkDrawer&) = delete;
    InkDrawer& operator=(const InkDrawer&) = delete;

    // The grey pixels of text drawn in family, and the picture's size; false when pango cannot
    // lay it out.
    bool draw(const std::string& family, const std::string& text, std::vector<unsigned char>& grey,
              int& width, int& height) {
        PangoLayout* layout = pango_layout_new(_context);
        pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
        pango_layout_set_single_paragraph_mode(layout, TRUE);
        PangoFontDescription* font = pango_font_description_from_string(family.c_str());
        pango_font_description_set_absolute_size(font, static_cast<double>(_sizePx) * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
        PangoRectangle logical{};
        pango_layout_get_extents(layout, nullptr, &logical);
        width = PANGO_PIXELS_CEIL(logical.width) + 2 * _marginPx;
        height = PANGO_PIXELS_CEIL(logical.height) + 2 * _marginPx;

        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, _marginPx, _marginPx);
        pango_cairo_show_layout(cr, layout);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
        if (ok) {
            // Opaque pixels: the red byte of each premultiplied ARGB word is its grey.
            const unsigned char* data = cairo_image_surface_get_data(surface);
            int stride = cairo_image_surface_get_stride(surface);
            grey.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
            for (int y = 0; y < height; ++y) {
                const auto* row =
                    reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
                for (int x = 0; x < width; ++x) {
                    grey[static_cast<size_t>(y) * static_cast<size_t>(width) +
                         static_cast<size_t>(x)] =
                        static_cast<unsigned char>((row[x] >> 16) & 0xff);
                }
            }
        }
        cairo_surface_destroy(surface);
        g_object_unref(layout);
        return ok;
    }

  private:
    PangoContext* _context;
    int _sizePx;
    int _marginPx;
};

}  // namespace

int main(int argc, char** argv) {
    int sizePx = argc == 3 ? positiveArg(argv[1]) : 0;
    int marginPx = argc == 3 ? positiveArg(argv[2]) : 0;
    if (sizePx == 0 || marginPx == 0) {
        std::cerr << "usage: measure_ink SIZE_PX MARGIN_PX < lines of FAMILY<TAB>TEXT\n";
        return 2;
    }
    // The language pango shapes for comes from the locale, as it does for any pango program.
    std::setlocale(LC_ALL, "");
    InkDrawer drawer(sizePx, marginPx);
    std::vector<unsigned char> grey;
    std::string line;
    while (std::getline(std::cin, line)) {
        auto tab = line.find('\t');
        int width = 0;
        int height = 0;
        if (tab == std::string::npos ||
            !g_utf8_validate(line.c_str(), static_cast<gssize>(line.size()), nullptr)) {
            std::cout << "ERROR not a line of FAMILY<TAB>TEXT in UTF-8\n";
        } else if (!drawer.draw(line.substr(0, tab), line.substr(tab + 1), grey, width, height)) {
            std::cout << "ERROR cairo could not draw the text\n";
        } else {
            std::cout << width << ' ' << height << '\n';
            std::cout.write(reinterpret_cast<const char*>(grey.data()),
                            static_cast<std::streamsize>(grey.size()));
        }
        std::cout.flush();
    }
    return 0;
}
