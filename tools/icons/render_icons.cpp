// Renders the bundle's desktop icon symbol into square PNG files, one per size, for the desktop's
// icon theme: render_icons BUNDLE_DIR OUT_DIR SIZE... writes OUT_DIR/SIZE.png. It draws through
// the app's own renderer and fonts, so the icon is the same art the app shows.
#include <cairo.h>

#include <charconv>
#include <filesystem>
#include <iostream>
#include <string>

#include "runtime/Clip.h"
#include "runtime/Library.h"
#include "runtime/Stage.h"
#include "runtime/render/Fonts.h"
#include "runtime/render/Renderer.h"

namespace {

// The icon symbol and its side in design units, as the content builder draws it.
constexpr const char* kSymbol = "DesktopIcon";
constexpr double kSide = 512;

bool writeIcon(const rt::Node& icon, int size, const std::filesystem::path& file) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, size / kSide, size / kSide);
    rt::render::drawNode(cr, icon);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    bool ok = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: render_icons BUNDLE_DIR OUT_DIR SIZE...\n";
        return 2;
    }
    try {
        auto library = rt::Library::load(argv[1], nullptr);
        rt::render::installLibraryFonts(*library);
        auto icon = library->instantiateClip(kSymbol);
        if (!icon) {
            std::cerr << "render_icons: the bundle has no symbol " << kSymbol << '\n';
            return 1;
        }
        // A clip makes its children as it enters its first frame, which it does on a stage.
        rt::Stage stage(kSide, kSide);
        stage.setRoot(icon);
        std::filesystem::path out = argv[2];
        std::filesystem::create_directories(out);
        for (int i = 3; i < argc; ++i) {
            std::string arg = argv[i];
            int size = 0;
            auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), size);
            if (ec != std::errc() || end != arg.data() + arg.size() || size < 16 || size > 1024) {
                std::cerr << "render_icons: size '" << arg
                          << "' is not a whole number of 16..1024\n";
                return 2;
            }
            auto file = out / (arg + ".png");
            if (!writeIcon(*icon, size, file)) {
                std::cerr << "render_icons: cannot write " << file.string() << '\n';
                return 1;
            }
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    return 0;
}
