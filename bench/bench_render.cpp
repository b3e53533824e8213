// Cost of drawing a page-like display and of laying out text, with the bundled fonts.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench_reader.h"
#include "runtime/Bitmap.h"
#include "runtime/Button.h"
#include "runtime/Clip.h"
#include "runtime/Shape.h"
#include "runtime/Stage.h"
#include "runtime/TextField.h"
#include "runtime/render/Fonts.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/ShapePaint.h"
#include "runtime/render/TextLayout.h"

namespace {

// The tiles take these in turn with an index modulo 12, so that divisor and the length of this
// list must change together. Over 30 tiles the first six words appear three times and the other
// six twice.
const char* const kWords[] = {"بَ",   "بِ",   "بُ",     "بًا",  "بّ",   "كَتَبَ",
                              "قَرَأَ", "دَرَسَ", "مَدْرَسَةٌ", "عِلْمٌ", "نُورٌ", "سَلَامٌ"};

// The fonts and caches the benchmarks' own stages and labels draw with.
const std::shared_ptr<rt::render::RenderContext>& benchContext() {
    // Made on the first call and kept for the rest of the process, so the benchmarks that use it
    // share one context and a later one may find it already warm.
    static const auto context = std::make_shared<rt::render::RenderContext>();
    return context;
}

bool installBundleFonts() {
    const std::string dir = std::string(LECTERN_FIXTURE_DIR) + "/fonts/";
    try {
        // The family names given here are the ones label() is called with. A failure to install is
        // printed and turned into false, which lets the calling benchmark skip itself with an
        // error instead of ending the whole run.
        rt::render::installFonts(*benchContext(), {{"Amiri", dir + "Amiri-Regular.ttf"},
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
    t->setRenderContext(benchContext());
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
    // The picture has one pixel per design unit, so it fits its box exactly at scale 1 and has to
    // be enlarged at scale 2.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 750, 1334);
    cairo_t* cr = cairo_create(s);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 750, 1334);
    cairo_pattern_add_color_stop_rgb(g, 0, 1, 0.95, 0.8);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.8, 0.9, 1);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    // The context holds its own reference to the pattern, so ours can be dropped here. The surface
    // is handed out with cairo_surface_destroy as its deleter and lives as long as the last bitmap
    // or caller that shares it.
    cairo_pattern_destroy(g);
    cairo_destroy(cr);
    return {s, cairo_surface_destroy};
}

// A primer page: background picture, a title, 30 vowelled Arabic labels on rounded tiles with
// English captions under every row, a few icons and the navigation buttons' shapes.
std::unique_ptr<rt::Stage> pageStage() {
    auto stage = std::make_unique<rt::Stage>(750, 1334);
    stage->setRenderContext(benchContext());
    auto root = std::make_shared<rt::Clip>();
    stage->setRoot(root);
    auto bg = std::make_shared<rt::Bitmap>();
    bg->setSurface(backgroundPicture());
    bg->setBox(750, 1334);
    root->addChild(bg);
    root->addChild(label("Lesson 4: short vowels", "Andika", 40, 0, 30, 750, 70));
    for (int i = 0; i < 30; ++i) {
        // Five columns 142 units apart and six rows 185 apart. Tile 7 is column 2, row 1, so x =
        // 25 + 284 = 309 and y = 130 + 185 = 315. A tile is 130 high, which leaves 55 units below
        // it for the row's caption, 40 high and starting 5 under the tile.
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
        // One caption a row, added with the first tile and centred over the full width of the
        // page, so the page has six captions beside its 30 word labels.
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
    // The argument is pixels per design unit: 2 gives a target of 1500 x 2668, four times the
    // pixels of 1.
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
        // A new context for each frame starts from the identity matrix; scaling a kept one again
        // would multiply the scales. The flush completes pending drawing inside the timed part,
        // and ClobberMemory makes the compiler treat the pixels as read.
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
    // The index alternates 0, 1, 0, 1, so no call sets the text the label already holds. Reading
    // textWidth straight after is what asks for the measurement.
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
    // Nothing changes the label between reads. If a layout is still to be made, the first read
    // makes it, and its cost is spread over all the iterations.
    for (auto _ : state) benchmark::DoNotOptimize(t->textWidth());
}
BENCHMARK(BM_MeasureCached)->Unit(benchmark::kNanosecond);

// ---------------------------------------------------------------- the heaviest page of the book

int drawnNodes(const rt::Node& n) {
    // A hidden node takes its whole subtree out of the count. A clip counts only through its
    // children: one holding two visible childless labels and a hidden shape gives 2. Alpha is not
    // looked at here, while BareScene::collect does leave out fully transparent nodes.
    if (!n.visible()) return 0;
    int count = n.kind() == rt::NodeKind::Clip ? 0 : 1;
    for (const auto& c : n.children()) count += drawnNodes(*c);
    return count;
}

// The reader turned to the heaviest page: page 35 of the primer (the most labels and tiles),
// the page with the most drawn nodes of a smaller book, or LECTERN_BENCH_PAGE.
struct HeaviestPage {
    bench::HeadlessReader reader;
    int page = 0;
    HeaviestPage() {
        int total = reader.content()->totalFrames();
        // Text that is not a number becomes 0 through atoi, and a number outside 1 to total is
        // dropped as well. In a book of 60 pages, 12 stays 12, while 99 or an unset variable gives
        // 35.
        if (const char* forced = std::getenv("LECTERN_BENCH_PAGE")) page = std::atoi(forced);
        if (page < 1 || page > total) page = total >= 35 ? 35 : 0;
        for (int k = 2, most = -1; page == 0 && k <= total; ++k) {
            reader.page(k);
            int n = drawnNodes(*reader.content());
            if (n > most) {
                most = n;
                page = k;
            }
        }
        // The page is settled before a caller looks at it: BareScene reads the tree once, when it
        // is built, and would not notice a later change.
        reader.page(page);
        reader.host->frames(2);
    }
    rt::Stage& stage() { return reader.runner->stage(); }
};

// What a bare cairo + pango program draws for the same display: the page's pictures, its shapes'
// items and its labels' layouts at their places, with nothing in between.
struct BareScene {
    // The matrix and alpha are already combined down from the root, so an item can be drawn
    // without its parents. The node is only borrowed: the page must stay alive and unturned while
    // the scene is in use. The layout is set for labels alone and belongs to the scene, which
    // releases it once in its destructor, so a scene must not be copied.
    struct Item {
        cairo_matrix_t m;
        double alpha = 1;
        const rt::Node* node = nullptr;
        PangoLayout* layout = nullptr;
        double ox = 0, oy = 0;
        rt::Color color;
    };
    // Kept in painting order, a parent before its children and siblings as they are listed, so
    // later items cover earlier ones.
    std::vector<Item> items;
    int labels = 0, shapes = 0;

    explicit BareScene(const rt::Node& root) { collect(root, {1, 1, 0, 0}, 1); }
    ~BareScene() {
        for (auto& i : items)
            if (i.layout) g_object_unref(i.layout);
    }
    // Walks the tree depth first, passing the combined transform and alpha down. Alphas multiply:
    // a label at 0.5 in a clip at 0.5 is drawn at 0.25. A clip adds no item of its own but still
    // moves, scales and fades what it holds.
    void collect(const rt::Node& n, rt::Transform parent, double alpha) {
        if (!n.visible() || n.alpha() <= 0) return;
        rt::Transform t = parent.then(n.localTransform());
        alpha *= n.alpha();
        Item item;
        // The two zeros are the shear terms: a transform here only scales and moves.
        cairo_matrix_init(&item.m, t.sx, 0, 0, t.sy, t.tx, t.ty);
        item.alpha = alpha;
        item.node = &n;
        if (n.kind() == rt::NodeKind::Text) {
            const auto& f = static_cast<const rt::TextField&>(n);
            const auto& l = rt::render::layoutOf(f);
            if (l.layout) {
                // A copy of its own, so drawing needs neither the text field nor its cached
                // layout. A field without a layout adds no item and is not counted as a label.
                item.layout = pango_layout_copy(l.layout);
                item.ox = l.originX;
                item.oy = l.originY;
                item.color = f.style().color;
                items.push_back(item);
                ++labels;
            }
        } else if (n.kind() == rt::NodeKind::Shape || n.kind() == rt::NodeKind::Bitmap) {
            items.push_back(item);
            shapes += n.kind() == rt::NodeKind::Shape;
        } else if (n.kind() == rt::NodeKind::Button) {
            // A button's picture is its current look, which is asked for separately and placed
            // under the button's own transform, before the children that the loop below visits.
            if (const rt::Clip* look = static_cast<const rt::Button&>(n).currentLook())
                collect(*look, t, alpha);
        }
        for (const auto& c : n.children()) collect(*c, t, alpha);
    }
    void draw(cairo_t* cr, rt::Color background) const {
        cairo_set_source_rgb(cr, background.r, background.g, background.b);
        cairo_paint(cr);
        for (const auto& i : items) {
            cairo_save(cr);
            // Multiplies the item's matrix onto the scale that drawFrames has set, taking node
            // units to stage units and then to pixels. The save and restore around it keep one
            // item's matrix from reaching the next.
            cairo_transform(cr, &i.m);
            if (i.layout) {
                cairo_move_to(cr, i.ox, i.oy);
                cairo_set_source_rgba(cr, i.color.r, i.color.g, i.color.b, i.color.a * i.alpha);
                pango_cairo_show_layout(cr, i.layout);
            } else if (i.node->kind() == rt::NodeKind::Shape) {
                for (const auto& s : static_cast<const rt::Shape*>(i.node)->items())
                    rt::render::paintShapeItem(cr, s);
            } else {
                const auto* b = static_cast<const rt::Bitmap*>(i.node);
                if (cairo_surface_t* s = b->surface()) {
                    int sw = cairo_image_surface_get_width(s),
                        sh = cairo_image_surface_get_height(s);
                    // A surface without a size would make the divisions below divide by zero. The
                    // scale fits the pixels to the box: a picture 1500 pixels wide in a box of 750
                    // units is drawn at 0.5.
                    if (sw > 0 && sh > 0) {
                        cairo_scale(cr, b->boxWidth() / sw, b->boxHeight() / sh);
                        cairo_set_source_surface(cr, s, 0, 0);
                        cairo_paint_with_alpha(cr, i.alpha);
                    }
                }
            }
            cairo_restore(cr);
        }
    }
};

// Both heaviest-page benchmarks go through here, with the same target format, size and scale, so
// their times differ by what paint does. The stage only supplies the size; paint must draw the
// whole frame, in design units, since the target is not cleared between frames.
void drawFrames(benchmark::State& state, rt::Stage& stage,
                const std::function<void(cairo_t*)>& paint) {
    double scale = static_cast<double>(state.range(0));
    cairo_surface_t* target =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(stage.width() * scale),
                                   static_cast<int>(stage.height() * scale));
    auto frame = [&] {
        cairo_t* cr = cairo_create(target);
        cairo_scale(cr, scale, scale);
        paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(target);
    };
    frame();  // layouts and pictures made once; the frames measured are the steady ones
    for (auto _ : state) {
        frame();
        benchmark::ClobberMemory();
    }
    cairo_surface_destroy(target);
}

// A full redraw of the heaviest page through the app's renderer, at 1, 2 and 3 pixels a unit.
void BM_HeaviestPage(benchmark::State& state) {
    HeaviestPage heavy;
    rt::Color bg = heavy.reader.runner->library().background();
    drawFrames(state, heavy.stage(),
               [&](cairo_t* cr) { rt::render::drawStage(cr, heavy.stage(), bg); });
    state.SetLabel("page " + std::to_string(heavy.page));
}
BENCHMARK(BM_HeaviestPage)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// The anchor: bare cairo and pango drawing the same labels, shapes and pictures.
void BM_HeaviestPageBareAnchor(benchmark::State& state) {
    HeaviestPage heavy;
    // Built after the page has settled and declared after the reader, so it is destroyed before
    // the nodes it points to. Collecting the scene is outside the timed loop. Set against
    // BM_HeaviestPage at the same argument, the time shows what the app's renderer adds or saves.
    BareScene scene(*heavy.stage().root());
    rt::Color bg = heavy.reader.runner->library().background();
    drawFrames(state, heavy.stage(), [&](cairo_t* cr) { scene.draw(cr, bg); });
    state.SetLabel("page " + std::to_string(heavy.page));
    // Pictures are drawn too but have no counter, so the two figures together can be lower than
    // the number of items.
    state.counters["labels"] = scene.labels;
    state.counters["shapes"] = scene.shapes;
}
BENCHMARK(BM_HeaviestPageBareAnchor)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
