#include "runtime/render/Renderer.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "runtime/Bitmap.h"
#include "runtime/Button.h"
#include "runtime/Shape.h"
#include "runtime/Stage.h"
#include "runtime/TextField.h"
#include "runtime/render/Occlusion.h"
#include "runtime/render/PixelCounts.h"
#include "runtime/render/RenderContext.h"
#include "runtime/render/ShapeCache.h"
#include "runtime/render/ShapePaint.h"
#include "runtime/render/TextLayout.h"

namespace rt::render {

namespace {

// cairo stops drawing for good once its matrix is singular, so a node with a zero or non-finite
// scale or position is skipped instead of being allowed to poison the rest of the frame.
bool drawable(const Node& n) {
    return n.visible() && n.alpha() > 0 && std::isfinite(n.alpha()) && std::isfinite(n.x()) &&
           std::isfinite(n.y()) && std::isfinite(n.scaleX()) && std::isfinite(n.scaleY()) &&
           n.scaleX() != 0 && n.scaleY() != 0;
}

void setColor(cairo_t* cr, const Color& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void drawText(cairo_t* cr, const TextField& t) {
    const TextStyle& st = t.style();
    double w = st.width, h = st.height;
    if (st.background && w > 0 && h > 0) {
        cairo_rectangle(cr, 0, 0, w, h);
        setColor(cr, *st.background);
        cairo_fill(cr);
    }
    if (st.border && w > 0 && h > 0) {
        cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
        setColor(cr, *st.border);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    const auto& layout = layoutOf(t);
    if (!layout.layout) return;
    if (layout.passes.empty()) {
        cairo_move_to(cr, layout.originX, layout.originY);
        setColor(cr, st.color);
        pango_cairo_show_layout(cr, layout.layout);
    } else {
        // coloured marks: the same glyphs at the same places, one colour at a time
        for (const auto& pass : layout.passes) {
            cairo_move_to(cr, layout.originX + pass.x, layout.originY + pass.y);
            setColor(cr, pass.color.value_or(st.color));
            pango_cairo_show_glyph_string(cr, pass.font, pass.glyphs);
        }
    }
    cairo_new_path(cr);
    const Stage* stage = t.stage();
    if (t.isInput() && stage && stage->focus() == &t) {
        Rect c = caretRect(t);
        // Snapped to the pixel grid, a one-unit caret stays one crisp column instead of two
        // half-tone ones.
        double dx = c.x, dy = c.y;
        cairo_user_to_device(cr, &dx, &dy);
        dx = std::floor(dx);
        cairo_device_to_user(cr, &dx, &dy);
        cairo_rectangle(cr, dx, c.y, 1, c.h);
        setColor(cr, st.color);
        cairo_fill(cr);
    }
}

void drawBitmap(cairo_t* cr, const Bitmap& b, double alpha) {
    cairo_surface_t* s = b.surface();
    if (!s || b.boxWidth() <= 0 || b.boxHeight() <= 0) return;
    if (cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) return;
    int sw = cairo_image_surface_get_width(s), sh = cairo_image_surface_get_height(s);
    if (sw <= 0 || sh <= 0) return;
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, b.boxWidth(), b.boxHeight());
    cairo_clip(cr);
    PixelCounts::copiedIn(cr, {0, 0, b.boxWidth(), b.boxHeight()});
    cairo_scale(cr, b.boxWidth() / sw, b.boxHeight() / sh);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_pattern_t* p = cairo_get_source(cr);
    cairo_pattern_set_filter(p, b.smoothing ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    // Without padding the edge pixels would blend with transparency when scaled up.
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

// Whether a box in the current user space can touch the area being drawn. A long list scrolled
// mostly off screen (the index, the bookmark rows) would otherwise pay for filling every row
// that cairo then throws away; `pad` covers antialiasing and marks that overhang a text box.
bool touchesClip(cairo_t* cr, const Rect& r, double pad) {
    if (r.w <= 0 || r.h <= 0) return true;  // nothing known: draw it
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    return r.x - pad < x2 && r.x + r.w + pad > x1 && r.y - pad < y2 && r.y + r.h + pad > y1;
}

Rect textBox(const TextField& t) {
    const TextStyle& st = t.style();
    return {0, 0, std::max(st.width, t.textWidth()), std::max(st.height, t.textHeight())};
}

void drawTree(cairo_t* cr, const Node& node, Occlusion& occlusion);

// A paint that is drawn whole or not at all: text, whose marks may reach past any box given for
// them, is never cut by the occlusion clip.
bool textShows(cairo_t* cr, const TextField& text, Occlusion& occlusion) {
    if (occlusion.listing()) {
        occlusion.list(cr, textBox(text), text.style().size);
        return false;
    }
    return occlusion.next();
}

void drawContent(cairo_t* cr, const Node& node, Occlusion& occlusion) {
    switch (node.kind()) {
        case NodeKind::Clip:
            break;
        case NodeKind::Button:
            if (Clip* look = static_cast<const Button&>(node).currentLook())
                drawTree(cr, *look, occlusion);
            break;
        case NodeKind::Text: {
            const auto& text = static_cast<const TextField&>(node);
            if (touchesClip(cr, textBox(text), text.style().size) &&
                textShows(cr, text, occlusion)) {
                PixelCounts::rasterisedIn(cr, textBox(text));
                drawText(cr, text);
            }
            break;
        }
        case NodeKind::Shape: {
            const auto& shape = static_cast<const Shape&>(node);
            if (touchesClip(cr, shape.localBounds(), 2)) drawShape(cr, shape, occlusion);
            break;
        }
        case NodeKind::Bitmap: {
            const auto& bitmap = static_cast<const Bitmap&>(node);
            Rect box{0, 0, bitmap.boxWidth(), bitmap.boxHeight()};
            if (!touchesClip(cr, box, 2)) break;
            if (occlusion.listing()) {
                occlusion.list(cr, box, 2);
                break;
            }
            if (occlusion.next()) drawBitmap(cr, bitmap, 1.0);
            break;
        }
    }
    for (const auto& child : node.children()) drawTree(cr, *child, occlusion);
}

void drawTree(cairo_t* cr, const Node& node, Occlusion& occlusion) {
    if (!drawable(node)) return;
    cairo_save(cr);
    if (const Rect* m = node.mask()) {
        cairo_rectangle(cr, m->x, m->y, m->w, m->h);
        cairo_clip(cr);
    }
    cairo_translate(cr, node.x(), node.y());
    cairo_scale(cr, node.scaleX(), node.scaleY());
    double alpha = std::min(1.0, node.alpha());
    if (alpha >= 1) {
        drawContent(cr, node, occlusion);
    } else if (node.kind() == NodeKind::Bitmap && node.children().empty()) {
        const auto& bitmap = static_cast<const Bitmap&>(node);
        Rect box{0, 0, bitmap.boxWidth(), bitmap.boxHeight()};
        if (occlusion.listing()) {
            occlusion.list(cr, box, 2);
        } else {
            if (occlusion.next()) drawBitmap(cr, bitmap, alpha);
        }
    } else if (occlusion.listing()) {
        occlusion.enterTranslucent();
        drawContent(cr, node, occlusion);
        occlusion.leaveTranslucent();
    } else {
        // Overlapping parts of a translucent node must not show through each other: the node
        // is drawn opaque into a group that is then blended once.
        cairo_push_group(cr);
        drawContent(cr, node, occlusion);
        cairo_pop_group_to_source(cr);
        PixelCounts::copiedIn(cr, node.localBounds());
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
}

Image blankImage() {
    Image img;
    img.width = 1;
    img.height = 1;
    img.pixels.assign(4, 0);
    return img;
}

// An image of w x h pixels drawn by `paint`; a size cairo cannot hold gives the blank image.
template <class Paint>
Image renderImage(int w, int h, Paint&& paint) {
    if (w <= 0 || h <= 0 || w > 32767 || h > 32767) return blankImage();
    Image img;
    img.width = w;
    img.height = h;
    img.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    cairo_surface_t* s =
        cairo_image_surface_create_for_data(img.pixels.data(), CAIRO_FORMAT_ARGB32, w, h, w * 4);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return blankImage();
    }
    cairo_t* cr = cairo_create(s);
    paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    cairo_surface_destroy(s);
    return img;
}

bool usableScale(double scale) { return std::isfinite(scale) && scale > 0; }

}  // namespace

void drawNode(cairo_t* cr, const Node& node) {
    PixelCounts::Counting counting(node.renderContext() ? &node.renderContext()->pixels()
                                                        : nullptr);
    Occlusion off;
    drawTree(cr, node, off);
}

void drawStage(cairo_t* cr, const Stage& stage, Color background, FrameCounts* counts) {
    PixelCounts::Counting counting(&stage.renderContext().pixels());
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, stage.width(), stage.height());
    cairo_clip(cr);
    // Curves flattened to within 0.3 device pixels look the same as at cairo's 0.1 and cost
    // fewer segments to fill.
    cairo_set_tolerance(cr, 0.3);
    Rect whole{0, 0, stage.width(), stage.height()};
    Occlusion occlusion;
    occlusion.start();
    occlusion.list(cr, whole, 0);
    if (const Clip* root = stage.root()) drawTree(cr, *root, occlusion);
    occlusion.finishListing();
    if (occlusion.next()) {
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        setColor(cr, background);
        if (auto shows = occlusion.showing(occlusion.box())) {
            PixelCounts::rasterised(PixelCounts::areaOf(*shows));
            fillBoxes(cr, *shows);
        } else {
            PixelCounts::rasterisedIn(cr, whole);
            cairo_paint(cr);
        }
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    if (const Clip* root = stage.root()) drawTree(cr, *root, occlusion);
    cairo_restore(cr);
    if (counts) *counts = {occlusion.paints(), occlusion.skipped(), occlusion.partial()};
}

Image renderStage(const Stage& stage, double scale, Color background) {
    if (!usableScale(scale)) return blankImage();
    int w = static_cast<int>(std::lround(stage.width() * scale));
    int h = static_cast<int>(std::lround(stage.height() * scale));
    return renderImage(w, h, [&](cairo_t* cr) {
        cairo_scale(cr, scale, scale);
        drawStage(cr, stage, background);
    });
}

Image renderNode(const Node& node, double scale) {
    if (!usableScale(scale)) return blankImage();
    Rect b = node.stageBounds();
    if (b.w <= 0 || b.h <= 0 || !std::isfinite(b.x) || !std::isfinite(b.y)) return blankImage();
    // The image is cut from the same pixel grid as the whole display, so a node rendered alone
    // matches its region of a stage render pixel for pixel.
    double x0 = std::floor(b.x * scale), y0 = std::floor(b.y * scale);
    double x1 = std::ceil((b.x + b.w) * scale), y1 = std::ceil((b.y + b.h) * scale);
    Transform parent;
    if (const Node* p = node.parent()) parent = p->globalTransform();
    return renderImage(static_cast<int>(x1 - x0), static_cast<int>(y1 - y0), [&](cairo_t* cr) {
        cairo_translate(cr, -x0, -y0);
        cairo_scale(cr, scale, scale);
        if (parent.sx == 0 || parent.sy == 0) return;
        cairo_matrix_t m;
        cairo_matrix_init(&m, parent.sx, 0, 0, parent.sy, parent.tx, parent.ty);
        cairo_transform(cr, &m);
        drawNode(cr, node);
    });
}

}  // namespace rt::render
