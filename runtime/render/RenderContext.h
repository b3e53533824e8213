#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/PictureCache.h"
#include "runtime/render/LargePictures.h"
#include "runtime/render/PixelCounts.h"
#include "runtime/render/SymbolPictures.h"

typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoContext PangoContext;

namespace rt::render {

// Everything one app's drawing keeps between frames: its fonts, the text contexts made from
// them, the decoded pictures its bitmaps share, the pictures of its shapes by symbol and those of
// its large shapes, and the count of its pixel work. The runner
// owns one and gives it to its library and its stage; a node reaches it through its stage, or
// the library that made it until it is placed. Two apps with two contexts share nothing of it,
// whichever threads they run on. It is bound to no thread: the pictures are locked, because
// bitmaps are made where the tree is built, and a text layout is made under textLock(), so a
// drawing thread of the app's own may draw while the tree is measured; shape pictures are kept
// by whoever draws, one drawing at a time.
class RenderContext {
  public:
    RenderContext();
    ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    // The font map every layout is made from (the context takes its reference), with the
    // families it holds; the installed set before it is let go. See installFonts (Fonts.h).
    void setFonts(PangoFontMap* map, std::vector<std::string> families);
    bool fontsInstalled() const;
    // Null before fonts are installed.
    PangoFontMap* fontMap() const;
    std::vector<std::string> installedFamilies() const;
    bool familyInstalled(const std::string& family) const;
    // Whether two family names name one family, as fontconfig compares them.
    static bool sameFamily(const std::string& a, const std::string& b);
    // Names the installed font set among those of every context (0: none), so that a layout
    // made with an earlier set, or another context's, is redone.
    uint64_t fontGeneration() const;

    // The text context for one base direction, remade with the font set; null without fonts.
    // Call with textLock() held.
    PangoContext* textContext(bool rightToLeft);
    std::mutex& textLock() { return _textLock; }

    PictureCache& pictures() { return _pictures; }
    LargePictures& largePictures() { return _large; }
    SymbolPictures& symbolPictures() { return _symbolPictures; }
    PixelCounts& pixels() { return _pixels; }
    const PixelCounts& pixels() const { return _pixels; }

  private:
    mutable std::mutex _fontLock;
    PangoFontMap* _map = nullptr;
    std::vector<std::string> _families;
    // Read on every measure of a text, so without the lock; written under it.
    std::atomic<uint64_t> _generation{0};

    std::mutex _textLock;
    uint64_t _contextGeneration = 0;
    PangoContext* _ltr = nullptr;
    PangoContext* _rtl = nullptr;

    PictureCache _pictures;
    LargePictures _large;
    SymbolPictures _symbolPictures;
    PixelCounts _pixels;
};

}  // namespace rt::render
