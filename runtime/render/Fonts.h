#pragma once
#include <string>
#include <vector>

#include "runtime/Library.h"
#include "runtime/render/RenderContext.h"

namespace rt::render {

// The bundle's fonts, made the only fonts pango can see in `context`: an app-private fontconfig
// configuration that holds just these files, never the system's. Throws BundleError with one
// line naming the file when a font is missing or cannot be loaded. Call once at start (a second
// call with other fonts replaces the set).
void installFonts(RenderContext& context, const std::vector<FontFile>& fonts);

// Throws BundleError naming the symbol whose text style asks for a family the fonts installed
// in the library's render context do not hold: fontconfig would otherwise quietly substitute
// another font.
void checkTextFamilies(const Library& library, const std::string& fileName);
// The start-up step: the library's fonts, into its render context, then the check of every
// text style against them.
// Fontconfig takes fonts only as files: a bundle without files of its own (an archive) has its
// fonts copied into `cacheDir` first (kept there, rewritten only when they differ).
void installLibraryFonts(const Library& library, const std::string& cacheDir = {});
// The files that fontconfig reads for the library's fonts, copied out of the bundle into
// `cacheDir` where needed. Throws BundleError naming a font the bundle lacks or one that cannot
// be copied.
std::vector<FontFile> fontFilesOf(const Library& library, const std::string& cacheDir);

}  // namespace rt::render
