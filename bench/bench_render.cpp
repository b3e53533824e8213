// Cost of drawing a page-like display and of laying out text, with the bundled fonts.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdio>
#include <memory>
#include <string>

#include "runtime/Bitmap.h"
#include "runtime/Clip.h"
#include "runtime/Shape.h"
#include "runtime/Stage.h"
#include "runtime/TextField.h"
#include "runtime/render/Fonts.h"
#include "runtime/render/Renderer.h"

namespace {

const char* const kWords[] = {"بَ",   "بِ",   "بُ",     "بًا",  "بّ",   "كَتَبَ",
                              "قَرَأَ", "دَرَسَ", "مَدْرَسَةٌ", "عِلْمٌ", "نُورٌ", "سَلَامٌ"};

bool installBundleFonts() {
    const std::string dir = std::string(LECTERN_FIXTURE_DIR) + "/fonts/";
    try {
        rt::render::installFonts({{"Amiri", dir + "Amiri-Regular.ttf"},
                                  {"Amiri Quran", dir + "AmiriQuran.ttf"},
                                  {"Andika", dir + "Andika-Regular.ttf"}});
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return false;
    }
}

std::shared_ptr<rt::TextField> label(const std::string& text, const char* font, double size,
                                     double x, double y, double w, double h) {
    auto t = std::make_shared<rt::TextField>();
    rt::TextStyle st;
    st.text = text;
    st.font = font;
    st.size = size;
    st.width = w;
    st.height = h;
    st.align = rt::TextStyle::Align::Center;
    st.valign = rt::TextStyle::VAlign::Middle;
    t->setStyle(st);
    t->setX(x);
    t->setY(y);
    return t;
}

// A picture the size of a page background, filled with a gradient so that it is not uniform.
std::shared_ptr<cairo_surface_t> backgroundPicture() {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 750, 1334);
    cairo_t* cr = cairo_create(s);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 750, 1334);
    cairo_pattern_add_color_stop_rgb(g, 0, 1, 0.95, 0.8);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.8, 0.9, 1);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    cairo_destroy(cr);
    return {s, cairo_surface_destroy};
}

// A primer page: background picture, a title, 30 vowelled Arabic labels on rounded tiles with
// English captions under every row, a few icons and the navigation buttons' shapes.
std::unique_ptr<rt::Stage> pageStage() {
    auto stage = std::make_unique<rt::Stage>(750, 1334);
    auto root = std::make_shared<rt::Clip>();
    stage->setRoot(root);
    auto bg = std::make_shared<rt::Bitmap>();
    bg->setSurface(backgroundPicture());
    bg->setBox(750, 1334);
    root->addChild(bg);
    root->addChild(label("Lesson 4: short vowels", "Andika", 40, 0, 30, 750, 70));
    for (int i = 0; i < 30; ++i) {
        int col = i % 5, row = i / 5;
        double x = 25 + col * 142, y = 130 + row * 185;
        auto tile = std::make_shared<rt::Shape>();
        rt::ShapeItem r;
        r.type = rt::ShapeItem::Type::Rect;
        r.x = x;
        r.y = y;
        r.w = 130;
        r.h = 130;
        r.r = 18;
        r.fill.kind = rt::Paint::Kind::Solid;
        r.fill.color = {1, 1, 1, 0.9};
        r.stroke.kind = rt::Paint::Kind::Solid;
        r.stroke.color = {0.3, 0.5, 0.7, 1};
        r.lineWidth = 3;
        tile->addItem(r);
        root->addChild(tile);
        root->addChild(label(kWords[i % 12], "Amiri", 56, x, y, 130, 130));
        if (col == 0)
            root->addChild(label("ba with a vowel mark", "Andika", 22, 0, y + 135, 750, 40));
    }
    for (int i = 0; i < 3; ++i) {
        auto icon = std::make_shared<rt::Shape>();
        icon->drawCircle(150 + i * 225, 1260, 45, {0.2, 0.6, 0.3, 1});
        root->addChild(icon);
    }
    return stage;
}

void BM_PageFrame(benchmark::State& state) {
    if (!installBundleFonts()) {
        state.SkipWithError("bundle fonts missing");
        return;
    }
    double scale = static_cast<double>(state.range(0));
    auto stage = pageStage();
    int w = static_cast<int>(750 * scale), h = static_cast<int>(1334 * scale);
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // The first frame makes every layout; the frames measured are the steady ones.
    {
        cairo_t* cr = cairo_create(target);
        cairo_scale(cr, scale, scale);
        rt::render::drawStage(cr, *stage, {1, 1, 1, 1});
        cairo_destroy(cr);
    }
    for (auto _ : state) {
        cairo_t* cr = cairo_create(target);
        cairo_scale(cr, scale, scale);
        rt::render::drawStage(cr, *stage, {1, 1, 1, 1});
        cairo_destroy(cr);
        cairo_surface_flush(target);
        benchmark::ClobberMemory();
    }
    cairo_surface_destroy(target);
}
BENCHMARK(BM_PageFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Making a fresh layout and measuring it, as a behaviour does after setText.
void BM_MeasureText(benchmark::State& state) {
    if (!installBundleFonts()) {
        state.SkipWithError("bundle fonts missing");
        return;
    }
    bool arabic = state.range(0) == 1;
    auto t = label("", arabic ? "Amiri" : "Andika", 48, 0, 0, 400, 100);
    const std::string texts[2] = {arabic ? "مَدْرَسَةٌ كَبِيرَةٌ" : "A school is big",
                                  arabic ? "كَتَبَ الوَلَدُ" : "The boy wrote"};
    size_t i = 0;
    for (auto _ : state) {
        t->setText(texts[i++ & 1]);
        benchmark::DoNotOptimize(t->textWidth());
    }
    state.SetLabel(arabic ? "arabic" : "latin");
}
BENCHMARK(BM_MeasureText)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A cached layout measured again: what repeated reads of textWidth cost.
void BM_MeasureCached(benchmark::State& state) {
    if (!installBundleFonts()) {
        state.SkipWithError("bundle fonts missing");
        return;
    }
    auto t = label("مَدْرَسَةٌ كَبِيرَةٌ", "Amiri", 48, 0, 0, 400, 100);
    for (auto _ : state) benchmark::DoNotOptimize(t->textWidth());
}
BENCHMARK(BM_MeasureCached)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
