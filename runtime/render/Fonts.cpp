#include "runtime/render/Fonts.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

namespace rt::render {

namespace {

// The families fontconfig found in the fonts added to `config` from `file`.
std::set<std::string> familiesOf(FcConfig* config, const std::string& file) {
    std::set<std::string> out;
    FcFontSet* set = FcConfigGetFonts(config, FcSetApplication);
    if (!set) return out;
    for (int i = 0; i < set->nfont; ++i) {
        FcChar8* f = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &f) != FcResultMatch || !f) continue;
        if (file != reinterpret_cast<const char*>(f)) continue;
        FcChar8* fam = nullptr;
        for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &fam) == FcResultMatch; ++n)
            out.insert(reinterpret_cast<const char*>(fam));
    }
    return out;
}

// Makes fontconfig's process-wide configuration an empty one, once. Text is laid out only with
// the bundle's fonts, through a configuration of their own; but the layout engine initialises
// the default configuration as well (on a thread it then waits for), and that reads the
// system's configuration files and the caches of every installed font: about 20 ms of a
// headless start here, for fonts the app must never use. Set first, the empty one is used
// instead.
void emptyDefaultConfig() {
    static const bool done = [] {
        FcConfig* empty = FcConfigCreate();
        if (!empty) return false;
        bool ok = FcConfigSetCurrent(empty) == FcTrue;
        FcConfigDestroy(empty);  // the current configuration keeps its own reference
        return ok;
    }();
    (void)done;
}

}  // namespace

void installFonts(RenderContext& context, const std::vector<FontFile>& fonts) {
    emptyDefaultConfig();
    // Everything is checked on a fresh configuration; the installed set changes only once the
    // whole list has loaded.
    FcConfig* config = FcConfigCreate();
    if (!config) throw BundleError("lectern: fonts: cannot create a font configuration");
    std::vector<std::string> families;
    for (const FontFile& f : fonts) {
        std::error_code ec;
        if (f.file.empty() || !std::filesystem::is_regular_file(f.file, ec)) {
            FcConfigDestroy(config);
            throw BundleError("lectern: font file " + f.file + " (family " + f.family +
                              ") is missing");
        }
        if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(f.file.c_str()))) {
            FcConfigDestroy(config);
            throw BundleError("lectern: font file " + f.file + " (family " + f.family +
                              ") cannot be loaded");
        }
        std::set<std::string> found = familiesOf(config, f.file);
        bool named = std::any_of(found.begin(), found.end(), [&](const std::string& fam) {
            return RenderContext::sameFamily(fam, f.family);
        });
        if (!named) {
            std::string list;
            for (auto& fam : found) list += (list.empty() ? "" : ", ") + fam;
            FcConfigDestroy(config);
            throw BundleError("lectern: font file " + f.file + " holds the family '" + list +
                              "', not '" + f.family + "'");
        }
        if (std::find(families.begin(), families.end(), f.family) == families.end())
            families.push_back(f.family);
    }

    PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (!map || !PANGO_IS_FC_FONT_MAP(map)) {
        if (map) g_object_unref(map);
        FcConfigDestroy(config);
        throw BundleError("lectern: fonts: the text layout engine has no fontconfig font map");
    }
    // The map takes its own reference on the configuration.
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
    FcConfigDestroy(config);
    context.setFonts(map, std::move(families));
}

void checkTextFamilies(const Library& library, const std::string& fileName) {
    for (const auto& [name, def] : library.symbols()) {
        if (def.kind != NodeKind::Text) continue;
        if (!library.renderContext().familyInstalled(def.text.font))
            throw BundleError("lectern: " + fileName + ": symbol " + name + ": font family '" +
                              def.text.font + "' is not among the bundle's fonts");
    }
}

namespace {

bool sameBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::error_code ec;
    if (std::filesystem::file_size(file, ec) != bytes.size() || ec) return false;
    std::ifstream in(file, std::ios::binary);
    std::string have(bytes.size(), '\0');
    return in.read(have.data(), static_cast<std::streamsize>(have.size())) && have == bytes;
}

// Written beside and renamed into place, so that two programs starting at once never see half
// a font.
std::string copyOut(const std::string& cacheDir, const std::string& name,
                    const std::string& bytes) {
    namespace fs = std::filesystem;
    std::string flat = normalBundleName(name);
    for (char& c : flat)
        if (c == '/') c = '_';
    // No shared temporary folder: another user could plant a font there before us.
    if (cacheDir.empty()) return {};
    std::error_code ec;
    fs::path dir = fs::path(cacheDir) / "fonts";
    fs::create_directories(dir, ec);
    // Private to the user, even where an older run made the folder with the umask's bits.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    fs::path target = dir / flat;
    if (sameBytes(target, bytes)) return target.string();
    fs::path temp = dir / (flat + ".part-" + std::to_string(std::random_device{}()));
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            fs::remove(temp, ec);
            return {};
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        return {};
    }
    return target.string();
}

}  // namespace

std::vector<FontFile> fontFilesOf(const Library& library, const std::string& cacheDir) {
    std::vector<FontFile> files;
    const ByteSource& bundle = library.bundle();
    for (const FontFile& f : library.fonts()) {
        std::string path = bundle.filePath(f.file);
        if (path.empty()) {
            auto bytes = bundle.read(f.file);
            if (!bytes)
                throw BundleError("lectern: font file " + bundle.describe(f.file) + " (family " +
                                  f.family + ") is missing");
            path = copyOut(cacheDir, f.file, *bytes);
            if (path.empty())
                throw BundleError("lectern: font file " + bundle.describe(f.file) + " (family " +
                                  f.family + ") cannot be copied to the cache folder " +
                                  (cacheDir.empty() ? std::string("(none)") : cacheDir));
        }
        files.push_back({f.family, path});
    }
    return files;
}

void installLibraryFonts(const Library& library, const std::string& cacheDir) {
    installFonts(library.renderContext(), fontFilesOf(library, cacheDir));
    checkTextFamilies(library, library.bundle().describe("library.json"));
}

}  // namespace rt::render
