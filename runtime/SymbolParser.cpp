/*
 * Turns one symbol's JSON description into a SymbolDef, and the bundle's mark colours into a table
 * that text symbols share. SymbolParser::parse reads the name, class and kind, then hands the same
 * SymbolDef to the function listed for that kind in kParsers, which fills in the fields its kind
 * uses. Bad input is reported through FieldReader::fail, and the code after a check counts on fail
 * not returning: optionals and pointers are dereferenced straight afterwards. For clips the frame
 * count has to be read first, because labels, placements and sounds are measured against it.
 */
#include "runtime/SymbolParser.h"

#include <glib.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace rt {

namespace {

using Frames = std::map<int, std::vector<std::string>>;

// An absent or null list gives an empty result, while any other value that is not a list fails.
// `frames` serves only as the default for "to": with 10 frames, an entry that gives just "from": 4
// spans 4 to 10, and one that gives neither spans 1 to 10. Explicit values are bounded by
// kMostFrames in both directions, not by `frames`.
std::vector<Placement> placements(const JsonValue* j, int frames, const FieldReader& in) {
    std::vector<Placement> out;
    if (!j || j->isNull()) return out;
    if (!j->isArray()) in.fail("placements must be a list");
    out.reserve(j->size());
    for (const JsonValue& e : *j) {
        if (!e.isObject()) in.fail("a placement must be an object");
        Placement p;
        p.name = in.str(e, "name", "");
        p.symbol = in.str(e, "symbol", "");
        if (p.symbol.empty()) in.fail("placement '" + p.name + "' names no symbol");
        p.from = in.whole(e, "from", 1, -kMostFrames, kMostFrames);
        p.to = in.whole(e, "to", frames, -kMostFrames, kMostFrames);
        p.x = in.ranged(e, "x", 0, -kMostUnits, kMostUnits);
        p.y = in.ranged(e, "y", 0, -kMostUnits, kMostUnits);
        p.scaleX = in.ranged(e, "scaleX", 1, -kMostUnits, kMostUnits);
        p.scaleY = in.ranged(e, "scaleY", 1, -kMostUnits, kMostUnits);
        p.alpha = in.ranged(e, "alpha", 1, 0, 1);
        p.visible = in.boolean(e, "visible", true);
        out.push_back(std::move(p));
    }
    return out;
}

// Texts by frame number: {"3": "tag"} or {"3": ["tag", ...]}.
Frames frameLists(const JsonValue* j, const char* what, const FieldReader& in) {
    Frames out;
    if (!j || j->isNull()) return out;
    if (!j->isObject()) in.fail(std::string("'") + what + "' must be an object");
    for (const JsonValue& v : *j) {
        std::string k(v.key());
        int f = 0;
        // from_chars stops at the first character that does not fit, so "3a" yields 3 without an
        // error; comparing `end` with the end of the key is what rejects it. An empty key or a
        // number too large for int is caught through `ec`.
        auto [end, ec] = std::from_chars(k.data(), k.data() + k.size(), f);
        if (ec != std::errc() || end != k.data() + k.size())
            in.fail(std::string(what) + ": '" + k + "' is not a frame number");
        if (v.isString()) {
            out[f].emplace_back(v.string());
        } else if (v.isArray()) {
            // The frame's entry is made only when a text is added, so an empty list leaves no
            // entry for that frame. Texts are appended, so the keys "3" and "03" both add to frame
            // 3.
            for (const JsonValue& t : v) {
                if (!t.isString()) in.fail(std::string(what) + " on frame " + k + " must be texts");
                out[f].emplace_back(t.string());
            }
        } else {
            in.fail(std::string(what) + " on frame " + k + " must be a text or a list");
        }
    }
    return out;
}

// Fills two maps that mirror each other, label to frame and frame to label. d.frames must already
// be set, as it is the upper limit for a label's frame.
void clipLabels(SymbolDef& d, const JsonValue& j, const FieldReader& in) {
    const JsonValue* it = j.find("labels");
    if (!it) return;
    if (!it->isObject()) in.fail("'labels' must be an object");
    for (const JsonValue& frame : *it) {
        std::string label(frame.key());
        if (!frame.isInteger()) in.fail("label '" + label + "' has no frame number");
        double at = frame.number();
        // The range is checked on the double, before the cast: converting a value that does not
        // fit an int would be undefined.
        if (at < 1 || at > d.frames)
            in.fail("label '" + label + "' on frame " + shortNumber(at) + " outside frames 1.." +
                    std::to_string(d.frames));
        int f = static_cast<int>(at);
        // labelAt holds one label per frame, so a second label on the same frame is refused rather
        // than replacing the first.
        if (d.labelAt.count(f)) in.fail("frame " + std::to_string(f) + " carries two labels");
        d.labels[label] = f;
        d.labelAt[f] = label;
    }
}

void clipSounds(SymbolDef& d, const JsonValue& j, const FieldReader& in) {
    const JsonValue* it = j.find("sounds");
    if (!it) return;
    if (!it->isArray()) in.fail("'sounds' must be a list");
    for (const JsonValue& s : *it) {
        if (!s.isObject()) in.fail("a sound entry must be an object");
        // A missing frame reads as 0, which the next check refuses, so each sound has to name its
        // frame.
        double at = in.num(s, "frame", 0);
        // The range test is written as a negation so that a NaN would fail it too. The floor
        // comparison refuses fractions: with 10 frames, 2 passes while 2.5 and 11 do not.
        if (!(at >= 1 && at <= d.frames) || at != std::floor(at))
            in.fail("sound on frame " + shortNumber(at) + " outside the frames");
        // Several entries may name the same frame; their sounds are kept in list order.
        d.sounds[static_cast<int>(at)].push_back(in.str(s, "sound", ""));
    }
}

void clipProps(SymbolDef& d, const JsonValue& j, const FieldReader& in) {
    const JsonValue* it = j.find("props");
    if (!it) return;
    if (!it->isObject()) in.fail("'props' must be an object");
    for (const JsonValue& v : *it) {
        std::string k(v.key());
        if (!v.isString()) in.fail("prop '" + k + "' must be a text");
        // A repeated key keeps its last value.
        d.props[k] = std::string(v.string());
    }
}

void parseClip(SymbolDef& d, const JsonValue& j, const FieldReader& in,
               const std::shared_ptr<const MarkColours>&) {
    // Zero and negative counts get their own message here, ahead of the general range check on the
    // next line. A clip without "frames" has one frame.
    if (in.num(j, "frames", 1) < 1) in.fail("has no frames");
    d.frames = in.whole(j, "frames", 1, 1, kMostFrames);
    // Labels, placements and sounds all read d.frames, so they must come after the line that sets
    // it.
    clipLabels(d, j, in);
    d.children = placements(j.find("children"), d.frames, in);
    clipSounds(d, j, in);
    d.actions = frameLists(j.find("actions"), "actions", in);
    clipProps(d, j, in);
}

void parseButton(SymbolDef& d, const JsonValue& j, const FieldReader& in,
                 const std::shared_ptr<const MarkColours>&) {
    // Each state is read as a single frame, so a placement without "from" and "to" covers frame 1
    // only.
    d.up = placements(j.find("up"), 1, in);
    d.over = placements(j.find("over"), 1, in);
    d.down = placements(j.find("down"), 1, in);
    d.hit = placements(j.find("hit"), 1, in);
    // Either one is enough: a button with only a hit area has no up look but is accepted, while
    // one with only "over" or "down" placements is refused.
    if (d.up.empty() && d.hit.empty()) in.fail("button has neither an up look nor a hit area");
}

constexpr EnumText<TextStyle::Align> kAligns[] = {{"left", TextStyle::Align::Left},
                                                  {"center", TextStyle::Align::Center},
                                                  {"right", TextStyle::Align::Right}};
constexpr EnumText<TextStyle::VAlign> kVAligns[] = {{"top", TextStyle::VAlign::Top},
                                                    {"middle", TextStyle::VAlign::Middle},
                                                    {"bottom", TextStyle::VAlign::Bottom}};

void parseText(SymbolDef& d, const JsonValue& j, const FieldReader& in,
               const std::shared_ptr<const MarkColours>& marks) {
    TextStyle& t = d.text;
    t.text = in.str(j, "text", "");
    t.font = in.str(j, "font", "Andika");
    t.size = in.ranged(j, "size", 24, 1, 1000);
    t.color = in.color(in.str(j, "color", "#000000"));
    t.width = in.ranged(j, "width", 100, 0, kMostUnits);
    t.height = in.ranged(j, "height", 30, 0, kMostUnits);
    t.align = in.choice(j, "align", "left", kAligns, "align");
    t.valign = in.choice(j, "valign", "top", kVAligns, "valign");
    t.bold = in.boolean(j, "bold", false);
    t.multiline = in.boolean(j, "multiline", false);
    t.input = in.boolean(j, "input", false);
    t.restrict = in.str(j, "restrict", "");
    // Background and border are assigned only when their key is present; otherwise the values
    // TextStyle starts with stay.
    if (j.find("background")) t.background = in.color(in.str(j, "background", ""));
    if (j.find("border")) t.border = in.color(in.str(j, "border", ""));
    // Only a text that asks for it gets the colour table, and it shares the one table through the
    // pointer instead of copying it. A null `marks` means the bundle had no table, so asking for
    // it is an error.
    if (in.boolean(j, "vowelColours", false)) {
        if (!marks) in.fail("asks for vowelColours but the bundle has no 'markColours'");
        t.markColours = marks;
    }
}

constexpr EnumText<ShapeItem::Type> kShapeItems[] = {{"rect", ShapeItem::Type::Rect},
                                                     {"circle", ShapeItem::Type::Circle},
                                                     {"ellipse", ShapeItem::Type::Ellipse},
                                                     {"poly", ShapeItem::Type::Poly},
                                                     {"line", ShapeItem::Type::Line}};

// Reads a flat list in which two numbers make one point, so the minimum of four gives two points
// and six give three.
void shapePoints(ShapeItem& s, const JsonValue& e, const std::string& type, const FieldReader& in) {
    const JsonValue* pts = e.find("points");
    // A missing list counts as 0 and so fails the minimum below. That is why `pts` can be
    // dereferenced in the loop without another null check.
    size_t count = pts && pts->isArray() ? pts->size() : 0;
    if ((pts && !pts->isArray()) || count % 2 != 0 || count < 4)
        in.fail(type + " needs an even list of at least four coordinates");
    s.points.reserve(count);
    for (const JsonValue& v : *pts) {
        if (!v.isNumber()) in.fail(type + " coordinates must be numbers");
        s.points.push_back(v.number());
    }
    // Unless "closed" says otherwise, a poly is closed and a line is left open.
    s.closed = in.boolean(e, "closed", s.type == ShapeItem::Type::Poly);
}

ShapeItem shapeItem(const JsonValue& e, const FieldReader& in) {
    ShapeItem s;
    std::string type = in.str(e, "type", "");
    auto known = enumFromText(type, kShapeItems);
    if (!known) in.fail("unknown shape item '" + type + "'");
    s.type = *known;
    switch (s.type) {
        case ShapeItem::Type::Rect:
            s.x = in.num(e, "x", 0);
            s.y = in.num(e, "y", 0);
            s.w = in.num(e, "w", 0);
            s.h = in.num(e, "h", 0);
            s.r = in.num(e, "r", 0);
            break;
        // The centre goes into the same x and y that a rect fills from its own "x" and "y", so
        // those fields can only be read together with the type.
        case ShapeItem::Type::Circle:
        case ShapeItem::Type::Ellipse:
            s.x = in.num(e, "cx", 0);
            s.y = in.num(e, "cy", 0);
            if (s.type == ShapeItem::Type::Circle) {
                s.r = in.num(e, "r", 0);
            } else {
                s.rx = in.num(e, "rx", 0);
                s.ry = in.num(e, "ry", 0);
            }
            break;
        case ShapeItem::Type::Poly:
        case ShapeItem::Type::Line:
            shapePoints(s, e, type, in);
            break;
    }
    // find gives null for a missing key, so paint is also called for items without a fill or
    // stroke.
    s.fill = in.paint(e.find("fill"));
    s.stroke = in.paint(e.find("stroke"));
    s.lineWidth = in.num(e, "lineWidth", 1);
    return s;
}

void parseShape(SymbolDef& d, const JsonValue& j, const FieldReader& in,
                const std::shared_ptr<const MarkColours>&) {
    const JsonValue* it = j.find("items");
    // A shape without "items" is accepted and stays empty.
    if (!it) return;
    if (!it->isArray()) in.fail("'items' must be a list");
    d.items.reserve(it->size());
    for (const JsonValue& e : *it) d.items.push_back(shapeItem(e, in));
}

void parseBitmap(SymbolDef& d, const JsonValue& j, const FieldReader& in,
                 const std::shared_ptr<const MarkColours>&) {
    d.image = in.str(j, "image", "");
    // The size is optional: a missing width or height is stored as 0, which the range allows.
    d.bmpWidth = in.ranged(j, "width", 0, 0, kMostUnits);
    d.bmpHeight = in.ranged(j, "height", 0, 0, kMostUnits);
}

using KindParse = void (*)(SymbolDef&, const JsonValue&, const FieldReader&,
                           const std::shared_ptr<const MarkColours>&);
// The parse functions share one signature so that they fit in one table, although only parseText
// uses the mark colours.
struct KindParser {
    NodeKind kind;
    KindParse parse;
};
// A new kind needs a row here as well as a name in kNodeKindNames. With the name alone, parse
// would find no match and return a definition holding just the name, class and kind.
constexpr KindParser kParsers[] = {{NodeKind::Clip, parseClip},
                                   {NodeKind::Button, parseButton},
                                   {NodeKind::Text, parseText},
                                   {NodeKind::Shape, parseShape},
                                   {NodeKind::Bitmap, parseBitmap}};

}  // namespace

SymbolDef SymbolParser::parse(const std::string& name, const JsonValue& j,
                              const FieldReader& in) const {
    SymbolDef d;
    d.name = name;
    if (!j.isObject()) in.fail("is not an object");
    std::string kind = in.str(j, "kind", "");
    d.className = in.str(j, "class", "");
    auto known = enumFromText(kind, kNodeKindNames);
    if (!known) in.fail("unknown kind '" + kind + "'");
    d.kind = *known;
    for (const KindParser& p : kParsers)
        if (p.kind == d.kind) p.parse(d, j, in, _marks);
    return d;
}

// Returns null when the bundle has no "markColours", which is what parseText tests. An empty
// object gives an empty table instead, so texts may still ask for vowelColours.
std::shared_ptr<const MarkColours> SymbolParser::markColours(const JsonValue& j,
                                                             const FieldReader& in) {
    const JsonValue* it = j.find("markColours");
    if (!it) return nullptr;
    if (!it->isObject()) in.fail("'markColours' must be an object");
    auto out = std::make_shared<MarkColours>();
    for (const JsonValue& c : *it) {
        std::string mark(c.key());
        const char* p = mark.c_str();
        gunichar ch = g_utf8_get_char_validated(p, static_cast<gssize>(mark.size()));
        // GLib returns -1 for invalid and -2 for incomplete UTF-8; both must be ruled out before
        // stepping to the next character. The step has to land exactly on the end of the key:
        // U+0301 alone is two bytes and passes, while "a" followed by U+0301 is three bytes, the
        // step covers one, and the key is refused.
        if (mark.empty() || ch == static_cast<gunichar>(-1) || ch == static_cast<gunichar>(-2) ||
            g_utf8_next_char(p) != p + mark.size() ||
            g_unichar_type(ch) != G_UNICODE_NON_SPACING_MARK)
            in.fail("markColours: '" + mark + "' is not one combining mark");
        if (!c.isString()) in.fail("markColours: the colour of '" + mark + "' must be a text");
        // A mark given twice keeps its last colour.
        Color colour = in.color(c.string());
        // The table is a list searched from the start, so each mark appears once, at the position
        // where it was first given.
        auto same = std::find_if(out->begin(), out->end(), [&](const MarkColour& m) {
            return m.mark == static_cast<char32_t>(ch);
        });
        if (same != out->end())
            same->color = colour;
        else
            out->push_back({static_cast<char32_t>(ch), colour});
    }
    return out;
}

}  // namespace rt
