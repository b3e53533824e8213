/*
 * Checks text fields by laying them out with the real fonts and then measuring them, asking the
 * Pango layout about them, or rendering them and looking at the pixels. A typical test builds a
 * field with the field helper, changes a copy of its style and sets that back, then reads
 * textWidth or hands the field to renderAlone and inkOf. Fields share the fixture's render
 * context, whose fonts are installed before each test, and the tests of refused fonts rely on that
 * set staying whole. The remaining tests cover font files, bundle loading and a written sample
 * picture.
 */
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <filesystem>
#include <sstream>

#include "runtime/TextField.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/TextLayout.h"
#include "tests/runtime/RenderFixture.h"
#include "tests/runtime/RuntimeFixture.h"

namespace rt::testing {
namespace {

// Tests that build fields need this fixture: a field is measured through fixtureContext, so the
// fonts have to be installed before its first layout.
class RenderText : public ::testing::Test {
  protected:
    void SetUp() override { installFixtureFonts(); }
};

// The defaults give a one-line box of 400 by 100 units, the same size as the canvas in
// renderAlone, so a test that names neither size has the whole box in view.
std::shared_ptr<TextField> field(const std::string& text, const std::string& font = "Amiri",
                                 double size = 48, double w = 400, double h = 100) {
    auto t = std::make_shared<TextField>();
    // The context is given directly because tests measure a field that stands on no stage, as
    // WidthGrowsWithTheText does.
    t->setRenderContext(fixtureContext());
    TextStyle st;
    st.text = text;
    st.font = font;
    st.size = size;
    st.width = w;
    st.height = h;
    t->setStyle(st);
    return t;
}

// The field stands at the origin of its own canvas, so ink coordinates are also coordinates in the
// field's box. Pass the field's own width and height, or larger ones to see ink that runs past the
// box.
Image renderAlone(const std::shared_ptr<TextField>& t, double w = 400, double h = 100) {
    Canvas cv(w, h);
    cv.root().addChild(t);
    return render::renderStage(*cv.stage);
}

TEST_F(RenderText, WidthGrowsWithTheText) {
    const std::pair<const char*, std::vector<std::string>> runs[] = {
        {"Andika", {"a", "ab", "abc", "abc def"}},
        {"Amiri", {"ب", "بب", "ببب", "بببب ب"}},
    };
    for (const auto& [font, texts] : runs) {
        SCOPED_TRACE(font);
        // Starting from zero makes the first comparison a check that even a single letter has a
        // width. The value is reset for each font, as widths of different fonts are not compared.
        double prev = 0;
        for (const auto& s : texts) {
            auto t = field(s, font);
            EXPECT_GT(t->textWidth(), prev) << s;
            EXPECT_GT(t->textHeight(), 24) << "a line of a 48-unit font";
            prev = t->textWidth();
        }
    }
    // Exact equality is meant: an empty field must have no residual width, such as padding or a
    // caret.
    EXPECT_EQ(field("")->textWidth(), 0);
}

TEST_F(RenderText, MeasuringDoesNotDependOnTheDrawingScale) {
    auto t = field("بَ بِ بُ and Latin");
    // The width is taken before the field is on a stage, and compared exactly afterwards: a layout
    // fitted to the pixel grid of scale 2 would shift it by a fraction and fail.
    double before = t->textWidth();
    Canvas cv(400, 100);
    cv.root().addChild(t);
    render::renderStage(*cv.stage, 2.0);
    EXPECT_EQ(t->textWidth(), before);
    // The pointer is kept to compare identity, not content: a layout rebuilt for scale 0.5 with
    // the same measurements would still fail.
    auto* layout = render::layoutOf(*t).layout;
    render::renderStage(*cv.stage, 0.5);
    EXPECT_EQ(render::layoutOf(*t).layout, layout) << "the cached layout serves every scale";
    t->setText("other");
    EXPECT_NE(render::layoutOf(*t).version, 0u);
    // The new text is far shorter than the old, so a width still read from the old layout would
    // show here.
    EXPECT_LT(t->textWidth(), before);
}

TEST_F(RenderText, MarksAreDrawnAboveAndBelowTheirLetter) {
    // Rows count downwards, so y0 is the top of the ink and y1 its bottom. The bare letter is the
    // reference for both marks.
    InkBox bare = inkOf(renderAlone(field("ب")));
    InkBox fatha = inkOf(renderAlone(field("بَ")));
    InkBox kasra = inkOf(renderAlone(field("بِ")));
    ASSERT_FALSE(bare.empty());
    // The letter's own dot is below it; a fatha adds ink above, a kasra further below.
    EXPECT_LT(fatha.y0, bare.y0 - 3);
    // The bottom edge must match exactly, as the fatha may add ink only at the top. Were the whole
    // letter shifted up to make room, the check above would pass but this one would not.
    EXPECT_EQ(fatha.y1, bare.y1);
    EXPECT_GT(kasra.y1, bare.y1 + 3);
    // The mark sits over its letter, not beside it.
    EXPECT_GE(fatha.x0, bare.x0 - 4);
    EXPECT_LE(fatha.x1, bare.x1 + 4);
}

// Colouring the vowel marks is done after shaping: every pixel of a coloured text covers what it
// covers uncoloured (the alpha of a render on a transparent ground), only the colours differ.
TEST_F(RenderText, ColouredMarksKeepEveryGlyphWhereItWas) {
    // Marks share colours by vowel: fatha, its tanwin and the small alef are red, kasra and its
    // tanwin blue, damma and its tanwin green, while sukun and shadda are both magenta. That is
    // why a case expecting magenta cannot tell which of these two was painted.
    auto marks = std::make_shared<MarkColours>(MarkColours{{U'\u064e', kRed},
                                                           {U'\u064b', kRed},
                                                           {U'\u0670', kRed},
                                                           {U'\u0650', kBlue},
                                                           {U'\u064d', kBlue},
                                                           {U'\u064f', kGreen},
                                                           {U'\u064c', kGreen},
                                                           {U'\u0652', {1, 0, 1, 1}},
                                                           {U'\u0651', {1, 0, 1, 1}}});
    struct Case {
        const char* text;
        const char* font;
        std::vector<Rgba> colours;  // straight colours that must show, besides the black letters
    } cases[] = {
        {"بَ", "Amiri", {kRedPx}},
        {"كُتُبٌ", "Amiri", {kGreenPx}},
        {"بِ مِنْ", "Amiri", {kBluePx, {255, 0, 255, 255}}},
        {"عَلَّمَ", "Amiri", {kRedPx, {255, 0, 255, 255}}},  // shadda and fatha drawn as one pair
        {"سَمِعَ", "Amiri", {kRedPx, kBluePx}},  // the font stretches the letter under a kasra
        {"أَنَ", "Amiri", {kRedPx}},            // hamza and fatha are one glyph
        {"هٰذَا", "Amiri Quran", {kRedPx}},
        {"بًا بٍ", "Amiri", {kRedPx, kBluePx}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Both fields start from the same arguments and only markColours is changed, so a
        // difference between the two pictures can come from nothing else.
        auto plain = field(c.text, c.font, 60, 400, 140);
        auto coloured = field(c.text, c.font, 60, 400, 140);
        TextStyle st = coloured->style();
        st.markColours = marks;
        coloured->setStyle(st);
        Canvas pc(400, 140), cc(400, 140);
        pc.root().addChild(plain);
        cc.root().addChild(coloured);
        // At scale 2 the 400 by 140 canvas becomes 800 by 280 pixels, which leaves small marks
        // enough solid pixels to be counted. The clear ground matters: on an opaque one every
        // alpha would be 255 and the comparison of coverage would prove nothing.
        Image a = render::renderStage(*pc.stage, 2.0, {0, 0, 0, 0});
        Image b = render::renderStage(*cc.stage, 2.0, {0, 0, 0, 0});
        ASSERT_EQ(a.pixels.size(), b.pixels.size());
        int inked = 0, worst = 0;
        std::vector<int> seen(c.colours.size(), 0);
        int black = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                Rgba p = pixel(a, x, y), q = pixel(b, x, y);
                // Alpha is compared before the faint pixels are skipped, so soft glyph edges count
                // as well. A difference of up to 2 is allowed for rounding.
                worst = std::max(worst, std::abs(p.a - q.a));
                // Thin edge pixels carry too little colour to be judged, so only nearly solid ones
                // are sorted by colour.
                if (q.a < 200) continue;
                ++inked;
                // The pixel's own alpha is put into the expected colour, so only red, green and
                // blue decide. With a tolerance of 40, a pixel of 240, 10, 5 at alpha 230 counts
                // as red and not as black.
                if (near(q, {0, 0, 0, q.a}, 40)) ++black;
                for (size_t k = 0; k < c.colours.size(); ++k)
                    if (near(q, {c.colours[k].r, c.colours[k].g, c.colours[k].b, q.a}, 40))
                        ++seen[k];
            }
        // A floor on the inked pixels keeps the share below meaningful: with 900 inked, more than
        // 300 must be black. With none, an empty picture would also pass the alpha check.
        EXPECT_GT(inked, 500);
        EXPECT_LE(worst, 2) << "a glyph moved or changed shape";
        EXPECT_GT(black, inked / 3) << "the letters stay in the text's colour";
        for (size_t k = 0; k < c.colours.size(); ++k)
            EXPECT_GT(seen[k], 20) << "colour " << str(c.colours[k]);
    }
}

TEST_F(RenderText, ArabicRunsRightToLeft) {
    auto t = field("بسم");
    PangoLayout* layout = render::layoutOf(*t).layout;
    ASSERT_NE(layout, nullptr);
    PangoRectangle first, last;
    // Pango takes byte offsets, not letter numbers. For a right-to-left letter the x it gives is
    // the right edge, which does no harm here since both letters are measured alike and only their
    // order is compared.
    pango_layout_index_to_pos(layout, 0, &first);
    pango_layout_index_to_pos(layout, 4, &last);  // the third letter, after two 2-byte ones
    EXPECT_GT(first.x, last.x);
    // And on screen: the first letter of a left-aligned Arabic word ends the ink on the right.
    auto ltr = field("abc", "Andika");
    PangoRectangle a, c;
    // The Latin word is the counterpart: its letters take one byte each, so offset 2 is the third
    // letter, and x must grow instead of shrink.
    pango_layout_index_to_pos(render::layoutOf(*ltr).layout, 0, &a);
    pango_layout_index_to_pos(render::layoutOf(*ltr).layout, 2, &c);
    EXPECT_LT(a.x, c.x);
}

TEST_F(RenderText, AlignmentPlacesTheLineInTheBox) {
    struct Case {
        TextStyle::Align align;
        TextStyle::VAlign valign;
        const char* text;
    };
    const Case cases[] = {
        {TextStyle::Align::Left, TextStyle::VAlign::Top, "Hello"},
        {TextStyle::Align::Center, TextStyle::VAlign::Middle, "Hello"},
        {TextStyle::Align::Right, TextStyle::VAlign::Bottom, "Hello"},
        {TextStyle::Align::Left, TextStyle::VAlign::Top, "سلام"},
        {TextStyle::Align::Right, TextStyle::VAlign::Top, "سلام"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " align " + std::to_string(static_cast<int>(c.align)));
        // The first byte is enough to choose the font, since an Arabic letter's first UTF-8 byte
        // cannot be an H.
        auto t = field(c.text, c.text[0] == 'H' ? "Andika" : "Amiri", 30, 400, 200);
        TextStyle st = t->style();
        st.align = c.align;
        st.valign = c.valign;
        t->setStyle(st);
        InkBox ink = inkOf(renderAlone(t, 400, 200));
        ASSERT_FALSE(ink.empty());
        double cx = (ink.x0 + ink.x1) / 2.0, cy = (ink.y0 + ink.y1) / 2.0;
        // These arrays are indexed by the enum values, so their order must match Left, Center,
        // Right and Top, Middle, Bottom. For a text 70 wide in the 400 box the expected centres
        // are 35, 200 and 365. The Arabic cases use the same table: Left means the left side
        // whatever the direction of the text.
        const double wantX[] = {t->textWidth() / 2, 200, 400 - t->textWidth() / 2};
        const double wantY[] = {t->textHeight() / 2, 100, 200 - t->textHeight() / 2};
        // Ink is compared with the middle of the measured line, which also holds side bearings and
        // the room for ascenders and descenders, hence the tolerances, looser vertically.
        EXPECT_NEAR(cx, wantX[static_cast<int>(c.align)], 8);
        EXPECT_NEAR(cy, wantY[static_cast<int>(c.valign)], 12);
    }
}

TEST_F(RenderText, MultilineWrapsAtTheBoxWidth) {
    const std::string text = "one two three four five six seven eight nine ten";
    auto single = field(text, "Andika", 24, 150, 300);
    auto wrapped = field(text, "Andika", 24, 150, 300);
    TextStyle st = wrapped->style();
    st.multiline = true;
    wrapped->setStyle(st);
    // The single line must really be too long for the box, or the wrapped field would have had
    // nothing to wrap.
    EXPECT_GT(single->textWidth(), 150);
    EXPECT_LE(wrapped->textWidth(), 150);
    EXPECT_GT(wrapped->textHeight(), 3 * single->textHeight());
    InkBox ink = inkOf(renderAlone(wrapped, 400, 300));
    // The two extra pixels leave room for antialiasing at the right edge.
    EXPECT_LE(ink.x1, 152);
}

// How wide each line of a wrapped field is laid out.
std::vector<double> lineWidths(const TextField& t) {
    // The list and its lines belong to the layout, so nothing is freed here, and the widths are
    // copied out as plain numbers that outlast it.
    std::vector<double> out;
    for (GSList* l = pango_layout_get_lines_readonly(render::layoutOf(t).layout); l; l = l->next) {
        PangoRectangle logical;
        pango_layout_line_get_extents(static_cast<PangoLayoutLine*>(l->data), nullptr, &logical);
        // Pango measures in units of 1/1024, so a logical width of 153600 comes out as 150.
        out.push_back(static_cast<double>(logical.width) / PANGO_SCALE);
    }
    return out;
}

// The words of each line of a wrapped field, as laid out.
std::vector<std::vector<std::string>> wrappedLines(const TextField& t) {
    PangoLayout* layout = render::layoutOf(t).layout;
    const char* text = pango_layout_get_text(layout);
    std::vector<std::vector<std::string>> lines;
    for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
        auto* line = static_cast<PangoLayoutLine*>(l->data);
        // Start and length are byte counts into the layout's own text, which is therefore read
        // from the layout and not from the field. Splitting on white space drops the space left at
        // a wrap, so the words can be compared directly.
        std::istringstream words(std::string(text + line->start_index, line->length));
        lines.emplace_back();
        for (std::string w; words >> w;) lines.back().push_back(w);
    }
    return lines;
}

TEST_F(RenderText, WrappedLinesComeOutEvenWithNoWordAlone) {
    // The shortest line must be wider than this share of the widest: with a widest line of 140,
    // each has to exceed 84.
    constexpr double kEven = 0.6;
    struct Case {
        const char* text;
        double size, width;
        size_t lines;
        TextStyle::Align align;
    };
    // Each would leave its last word alone on a line at the box's width.
    const Case cases[] = {
        {"Tap a letter to hear its name. Start at the top right.", 26, 524, 2,
         TextStyle::Align::Center},
        {"Tap each word and say it after me.", 26, 380, 2, TextStyle::Align::Left},
        {"one two three four five six seven eight nine ten", 24, 150, 5, TextStyle::Align::Right},
        {"Page 12: the nose", 26, 170, 2, TextStyle::Align::Left},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto t = field(c.text, "Andika", c.size, c.width, 300);
        TextStyle st = t->style();
        st.multiline = true;
        st.align = c.align;
        t->setStyle(st);
        auto lines = wrappedLines(*t);
        // This has to stop the test on failure, because the search for the widest line further
        // down needs at least one line.
        ASSERT_EQ(lines.size(), c.lines);
        for (const auto& words : lines) EXPECT_GE(words.size(), 2u) << words.front();
        // no line much shorter than the longest: the last one is no afterthought
        std::vector<double> widths = lineWidths(*t);
        double widest = *std::max_element(widths.begin(), widths.end());
        for (double w : widths) EXPECT_GT(w, kEven * widest) << w << " of " << widest;
        EXPECT_LE(t->textWidth(), c.width);
        // The even lines stand where the box's alignment puts them.
        InkBox ink = inkOf(renderAlone(t, c.width + 40, 300));
        EXPECT_LE(ink.x1, c.width + 2);
        // Here want holds the measured edge or centre of the ink, and at the place in the box
        // where it belongs. A centred text in the 524 box must have its ink centred within 6
        // pixels of 262.
        double want = c.align == TextStyle::Align::Left     ? ink.x0
                      : c.align == TextStyle::Align::Center ? (ink.x0 + ink.x1) / 2.0
                                                            : ink.x1;
        double at = c.align == TextStyle::Align::Left     ? 0
                    : c.align == TextStyle::Align::Center ? c.width / 2
                                                          : c.width;
        EXPECT_NEAR(want, at, 6);
    }
}

TEST_F(RenderText, EvenLinesCutNoWordThatFitsItsLine) {
    // Narrower lines would come out even only by cutting the long word that fits its own line.
    double longWord = field("Extraordinarily", "Andika", 24, 1000)->textWidth();
    // Ten spare units let the long word fit on a line but leave no room for the short word and a
    // space beside it. The lone short word is accepted here: keeping a fitting word whole comes
    // before avoiding a word alone.
    auto t = field("Go Extraordinarily", "Andika", 24, longWord + 10, 300);
    TextStyle st = t->style();
    st.multiline = true;
    t->setStyle(st);
    EXPECT_EQ(wrappedLines(*t),
              (std::vector<std::vector<std::string>>{{"Go"}, {"Extraordinarily"}}));
}

TEST_F(RenderText, BackgroundBorderAndCaretOfAFocusedInput) {
    Canvas cv(200, 100);
    auto t = field("12", "Andika", 40, 150, 60);
    TextStyle st = t->style();
    st.input = true;
    st.background = Color{1, 1, 0, 1};
    st.border = kBlue;
    t->setStyle(st);
    t->setX(20);
    t->setY(20);
    cv.root().addChild(t);
    Image idle = render::renderStage(*cv.stage);
    // The box covers 20 to 170 across and 20 to 80 down. This pixel is inside it, past the short
    // text and clear of the border, the next lies on the left edge, and the third is outside on
    // the white stage.
    EXPECT_TRUE(near(pixel(idle, 160, 70), {255, 255, 0, 255})) << "background";
    EXPECT_TRUE(near(pixel(idle, 20, 50), kBluePx)) << "border";
    EXPECT_TRUE(near(pixel(idle, 10, 10), kWhitePx));

    // The idle picture has to be drawn before this click, as it serves below as the one without a
    // caret. The point is inside the box, and focus is asserted before the caret is looked for.
    cv.stage->pointerDown(100, 50);
    cv.stage->pointerUp(100, 50);
    ASSERT_EQ(cv.stage->focus(), t.get());
    Rect caret = render::caretRect(*t);
    EXPECT_NEAR(caret.x, t->textWidth(), 1) << "caret after the text";
    Image focused = render::renderStage(*cv.stage);
    // The caret's rectangle is relative to the field, so the field's position of 20, 20 is added.
    // Half the height picks the middle of the caret, away from its ends.
    int cx = static_cast<int>(20 + caret.x), cy = static_cast<int>(20 + caret.y + caret.h / 2);
    EXPECT_LT(pixel(focused, cx, cy).r, 100) << str(pixel(focused, cx, cy));
    // The same pixel is read in both pictures: yellow ground has full red, a dark caret has
    // little, so the pair shows that the caret and not the text darkens it.
    EXPECT_GT(pixel(idle, cx, cy).r, 200) << "no caret while unfocused";
}

TEST_F(RenderText, AbsurdStylesAndBrokenTextStillLayOut) {
    struct Case {
        const char* what;
        std::string text;
        double size, width;
        bool multiline;
    };
    // The broken text is built with its length of 6 bytes: two bytes that UTF-8 does not allow,
    // and at the end the first half of a two-byte letter with nothing after it.
    const Case cases[] = {
        {"huge size", "abc", 1e12, 100, false},
        {"no size", "abc", std::nan(""), 100, false},
        {"huge wrap width", "abc def", 24, 1e15, true},
        {"negative wrap width", "abc def", 24, -5, true},
        {"bytes that are not UTF-8", std::string("a\xff\xfe b\xc3", 6), 24, 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = field(c.text, "Andika", c.size, c.width);
        TextStyle st = t->style();
        st.multiline = c.multiline;
        t->setStyle(st);
        // Finite alone would let a width of zero pass and positive alone an infinite one, so the
        // three checks together demand a usable size, even from a size that is not a number or is
        // 1e12.
        EXPECT_TRUE(std::isfinite(t->textWidth()));
        EXPECT_GT(t->textWidth(), 0);
        EXPECT_LT(t->textWidth(), 1e6);
        Canvas cv(100, 50);
        cv.root().addChild(t);
        // Measuring may succeed where drawing fails, so the field is also rendered, and the
        // picture must keep the size of its canvas.
        EXPECT_EQ(render::renderStage(*cv.stage).width, 100);
    }
}

TEST_F(RenderText, TheFontsUsedAreTheBundledFiles) {
    struct Case {
        const char* family;
        const char* text;
        const char* file;
    };
    const Case cases[] = {
        {"Amiri", "بِسْمِ", "Amiri-Regular.ttf"},
        {"Amiri Quran", "بِسْمِ", "AmiriQuran.ttf"},
        {"Andika", "Reading", "Andika-Regular.ttf"},
    };
    for (const auto& c : cases) {
        auto t = field(c.text, c.family);
        // The whole list is compared, so a second file, brought in as a fallback for a letter or
        // mark the font lacks, would fail as well.
        EXPECT_EQ(render::fontFilesUsed(*t), std::vector<std::string>{fixtureFont(c.file)});
    }
    auto families = fixtureContext()->installedFamilies();
    EXPECT_EQ(families, (std::vector<std::string>{"Amiri", "Amiri Quran", "Andika"}));
}

// Nothing of the system's fonts is loaded: the process-wide fontconfig configuration, which the
// layout engine initialises as well, holds no font and no font folder.
TEST_F(RenderText, TheSystemsFontsAreNeverLoaded) {
    auto t = field("بِسْمِ", "Amiri");
    // Measuring forces a layout first; without it the configuration would be examined before the
    // layout engine had had a chance to load anything into it.
    ASSERT_GT(t->textWidth(), 0);
    FcConfig* current = FcConfigGetCurrent();
    ASSERT_NE(current, nullptr);
    FcFontSet* system = FcConfigGetFonts(current, FcSetSystem);
    // Fontconfig may give no set at all, which means the same as an empty one. The set belongs to
    // the configuration and is not freed here, unlike the folder list below, which the caller must
    // close.
    EXPECT_TRUE(!system || system->nfont == 0);
    FcStrList* dirs = FcConfigGetFontDirs(current);
    EXPECT_EQ(FcStrListNext(dirs), nullptr);
    FcStrListDone(dirs);
}

TEST_F(RenderText, AMissingOrWrongFontIsAnErrorAndKeepsTheInstalledSet) {
    auto dir = std::filesystem::path(LECTERN_BINARY_DIR) / "render-test";
    std::filesystem::create_directories(dir);
    auto junk = dir / "junk.ttf";
    {
        // The inner scope ends with the file closed, so its text is on disk before installFonts
        // tries to read it.
        FILE* f = std::fopen(junk.string().c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("not a font", f);
        std::fclose(f);
    }
    // Each entry pairs a font with a part of the message it must cause: a file that does not
    // exist, one that is no font, and a real font whose own family differs from the name asked
    // for.
    const std::pair<FontFile, const char*> bad[] = {
        {{"Amiri", (dir / "absent.ttf").string()}, "is missing"},
        {{"Amiri", junk.string()}, "cannot be loaded"},
        {{"Scheherazade", fixtureFont("Amiri-Regular.ttf")}, "not 'Scheherazade'"},
    };
    render::RenderContext& context = *fixtureContext();
    const uint64_t generation = context.fontGeneration();
    for (const auto& [font, what] : bad) {
        SCOPED_TRACE(what);
        try {
            // A good font comes before the bad one on purpose: an install that took effect font by
            // font would leave a changed set behind, which the checks after the loop would notice.
            render::installFonts(context, {{"Andika", fixtureFont("Andika-Regular.ttf")}, font});
            // This line is reached only when nothing was thrown, and it records a failure without
            // ending the loop, so the other fonts are still tried.
            ADD_FAILURE() << "no error";
        } catch (const BundleError& e) {
            std::string msg = e.what();
            EXPECT_NE(msg.find(font.file), std::string::npos) << msg;
            EXPECT_NE(msg.find(what), std::string::npos) << msg;
            EXPECT_EQ(msg.find('\n'), std::string::npos) << msg;
        }
    }
    // An unchanged generation and the count of three show that the failed installs altered
    // nothing, and the field after them that Amiri can still be laid out.
    EXPECT_EQ(context.fontGeneration(), generation);
    EXPECT_EQ(context.installedFamilies().size(), 3u);
    EXPECT_GT(field("ب")->textWidth(), 0);
}

TEST_F(RenderText, ATextStyleNamingAnUninstalledFamilyIsAnError) {
    const std::string fonts =
        R"("fonts": [{"family": "Amiri Quran", "file": "fonts/AmiriQuran.ttf"}],)";
    const std::string symbols =
        R"({"Root": {"kind": "clip", "children": [{"name": "txtA", "symbol": "Label"}]},
            "Label": {"kind": "text", "font": "Amiri Quran", "text": "x"},
            "Caption": {"kind": "text", "font": "Comic Sans", "text": "x"}})";
    // The loader refuses the bundle before anything is drawn, naming the symbol and the family;
    // a bundle with no fonts at all is refused the same way.
    for (const std::string& extra : {fonts, std::string()}) {
        // A new World for each round keeps the refused load of the first from affecting the
        // second.
        World w;
        try {
            w.load(symbols, "Root", extra, LECTERN_FIXTURE_DIR);
            ADD_FAILURE() << "no error";
        } catch (const BundleError& e) {
            std::string msg = e.what();
            EXPECT_NE(msg.find("font '"), std::string::npos) << msg;
            // With the font list present, Caption is the one symbol whose family is not declared,
            // so the message must name it. Without the list Label is just as wrong, and either may
            // be reported, so only the general wording is checked.
            if (!extra.empty()) {
                EXPECT_NE(msg.find("Caption"), std::string::npos) << msg;
                EXPECT_NE(msg.find("Comic Sans"), std::string::npos) << msg;
            }
        }
    }
    // Families that the loader accepts are checked against what fontconfig really holds.
    World ok;
    ok.load(R"({"Root": {"kind": "clip"}, "Label": {"kind": "text", "font": "Amiri Quran"}})",
            "Root", fonts, LECTERN_FIXTURE_DIR);
    // The library has its own render context, so the fonts installed by SetUp do not count for it
    // and must be installed there before the families are checked.
    installFixtureFonts(ok.library->renderContext());
    EXPECT_NO_THROW(render::checkTextFamilies(*ok.library, "library.json"));
}

// A picture of vowelled Arabic with English captions, kept in the build folder for a person to
// look at; the checks here only make sure it was written and has ink in each row.
TEST_F(RenderText, ArabicScreenshotArtefact) {
    Canvas cv(750, 640);
    struct Row {
        const char* text;
        const char* font;
        double size;
    };
    const Row rows[] = {
        {"بَ بِ بُ بًا بّ", "Amiri", 72},
        {"Ba with fatha, kasra, damma, tanwin and shadda", "Andika", 26},
        {"بِسْمِ ٱللَّهِ ٱلرَّحْمَٰنِ ٱلرَّحِيمِ", "Amiri Quran", 56},
        {"In the name of God, the Merciful", "Andika", 26},
        {"كَتَبَ  قَرَأَ  مَدْرَسَةٌ", "Amiri", 64},
        {"He wrote, he read, a school", "Andika", 26},
    };
    double y = 10;
    for (const auto& r : rows) {
        // Rows are spaced by font size, leaving room for marks above and below. The sizes add up
        // to 270, so the rows take 594 units and end at 604 on the 640-high canvas; a new row
        // needs a taller one.
        double rowHeight = r.size * 2.2;
        auto t = field(r.text, r.font, r.size, 730, rowHeight);
        TextStyle st = t->style();
        st.align = TextStyle::Align::Center;
        st.valign = TextStyle::VAlign::Middle;
        t->setStyle(st);
        t->setX(10);
        t->setY(y);
        y += rowHeight;
        cv.root().addChild(t);
    }
    Image img = render::renderStage(*cv.stage);
    auto file = std::filesystem::path(LECTERN_BINARY_DIR) / "artefacts" / "arabic_marks.png";
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(img.writePng(file.string()));
    for (const auto& child : cv.root().children()) {
        // Each field is rendered by itself, so a row that drew nothing cannot be hidden by its
        // neighbours. The cast in the message holds because the loop above adds nothing but text
        // fields to the root.
        InkBox ink = inkOf(render::renderNode(*child));
        EXPECT_FALSE(ink.empty()) << static_cast<TextField&>(*child).text();
    }
}

}  // namespace
}  // namespace rt::testing
