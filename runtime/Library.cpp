/*
 * Reads a bundle's library.json into symbol definitions, checks them, and builds display nodes
 * from them. Library::load takes one of two ways: parse reads and checks the whole text at once,
 * while readIndexed keeps the text and reads a symbol when it is first asked for. Both run
 * readHead before any symbol, because symbols refer to its fonts, sounds, images and mark colours.
 * parseSymbol judges a symbol by itself and checkSymbol its references to the rest. Faults in the
 * library are thrown as BundleError through Ctx::fail; instantiate then turns a definition into a
 * node.
 */
#include "runtime/Library.h"

#include <glib.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <unordered_map>

#include "runtime/Bitmap.h"
#include "runtime/Button.h"
#include "runtime/FolderSource.h"
#include "runtime/JsonTree.h"
#include "runtime/Shape.h"
#include "runtime/TextField.h"

namespace rt {

// ---------------------------------------------------------------- registry

void Registry::add(const std::string& name, Factory factory, std::vector<std::string> actions) {
    // Adding a name again replaces its factory and its action list together, so the two stay a
    // pair.
    _factories[name] = std::move(factory);
    _actions[name] = std::move(actions);
}

const Registry::Factory* Registry::find(const std::string& name) const {
    auto it = _factories.find(name);
    return it == _factories.end() ? nullptr : &it->second;
}

// Tags are compared as whole texts. A name that was not registered handles nothing, so the answer
// is false rather than an error.
bool Registry::handlesAction(const std::string& name, const std::string& tag) const {
    auto it = _actions.find(name);
    if (it == _actions.end()) return false;
    return std::find(it->second.begin(), it->second.end(), tag) != it->second.end();
}

// ---------------------------------------------------------------- parsing

namespace {

// Says where a fault lies, for the message: a clip of 0 frames named door gives "lectern:
// library.json: symbol door: has no frames". Since fail does not return, the lines after a check
// may rely on what it tested.
struct Ctx {
    std::string file;
    std::string symbol;
    [[noreturn]] void fail(const std::string& what) const {
        std::string where = "lectern: " + file + ": ";
        if (!symbol.empty()) where += "symbol " + symbol + ": ";
        throw BundleError(where + what);
    }
};

// The longest timeline a clip may have; every count the loader turns into an int stays well
// inside int's range, so no conversion can overflow.
constexpr double kMostFrames = 100000;
// The largest size or coordinate of anything in the bundle, in design units or pixels.
constexpr double kMostUnits = 1000000;
// The stage, its frame rate and a recording: a rate of 0 would never show a frame and a huge
// one would hold every wait for ever.
constexpr double kMostStageUnits = 10000;
constexpr double kFewestFps = 1;
constexpr double kMostFps = 240;
constexpr double kMostSoundMs = 3600 * 1000;

// For messages only, as the stream's default keeps six significant digits: 2.5 stays 2.5, but
// 1000000 comes out as 1e+06.
std::string shortNumber(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// The member `key` of `j` when it is there and not null; `j` must be an object.
const JsonValue* member(const JsonValue& j, const char* key, const Ctx& ctx) {
    if (!j.isObject()) ctx.fail(std::string("looked for '") + key + "' in something not an object");
    const JsonValue* v = j.find(key);
    return v && !v->isNull() ? v : nullptr;
}

// A missing key and a null both give the default, while a value of another type is refused rather
// than converted. The same holds for str and boolean below.
double num(const JsonValue& j, const char* key, double dflt, const Ctx& ctx) {
    const JsonValue* v = member(j, key, ctx);
    if (!v) return dflt;
    if (!v->isNumber()) ctx.fail(std::string("'") + key + "' is not a number");
    return v->number();
}

// A number that must lie in [lo, hi].
double ranged(const JsonValue& j, const char* key, double dflt, double lo, double hi,
              const Ctx& ctx) {
    double v = num(j, key, dflt, ctx);
    // Written as a negation so that a NaN, which fails both comparisons, is refused as well. The
    // default passes through the same test, so a caller must choose one inside its own range.
    if (!(v >= lo && v <= hi))
        ctx.fail(std::string("'") + key + "' is " + shortNumber(v) + ", not from " +
                 shortNumber(lo) + " to " + shortNumber(hi));
    return v;
}

// A whole number in [lo, hi], checked before it becomes an int.
int whole(const JsonValue& j, const char* key, int dflt, double lo, double hi, const Ctx& ctx) {
    double v = ranged(j, key, dflt, lo, hi, ctx);
    // The value decides, not its spelling: 3.0 passes as 3 and 2.5 is refused. The range was
    // tested first, so the cast below cannot overflow as long as the caller's bounds fit an int.
    if (v != std::floor(v))
        ctx.fail(std::string("'") + key + "' is " + shortNumber(v) + ", not a whole number");
    return static_cast<int>(v);
}

// Returns a copy, since the value's text is a view into its tree and the definitions outlive that
// tree.
std::string str(const JsonValue& j, const char* key, const std::string& dflt, const Ctx& ctx) {
    const JsonValue* v = member(j, key, ctx);
    if (!v) return dflt;
    if (!v->isString()) ctx.fail(std::string("'") + key + "' is not a text");
    return std::string(v->string());
}

bool boolean(const JsonValue& j, const char* key, bool dflt, const Ctx& ctx) {
    const JsonValue* v = member(j, key, ctx);
    if (!v) return dflt;
    if (!v->isBoolean()) ctx.fail(std::string("'") + key + "' is not true or false");
    return v->boolean();
}

// A value as it would be written, for messages about a scalar.
std::string written(const JsonValue& v) {
    // Lists and objects are named, not spelled out, which keeps a message short however large the
    // value is.
    switch (v.type()) {
        case JsonValue::Type::Null:
            return "null";
        case JsonValue::Type::Boolean:
            return v.boolean() ? "true" : "false";
        case JsonValue::Type::Number:
            return shortNumber(v.number());
        case JsonValue::Type::String:
            return "\"" + std::string(v.string()) + "\"";
        case JsonValue::Type::Array:
            return "a list";
        case JsonValue::Type::Object:
            return "an object";
    }
    return {};
}

// The text is copied because Color::parse takes a string here and the message quotes it. A colour
// that cannot be parsed stops the load instead of falling back to some default.
Color color(std::string_view text, const Ctx& ctx) {
    Color c;
    std::string s(text);
    if (!Color::parse(s, c)) ctx.fail("bad colour '" + s + "'");
    return c;
}

// A fill or stroke: absent, a colour, or a linear gradient.
Paint paint(const JsonValue* j, const Ctx& ctx) {
    Paint p;
    if (!j || j->isNull()) return p;
    if (j->isString()) {
        p.kind = Paint::Kind::Solid;
        p.color = color(j->string(), ctx);
        return p;
    }
    // On a value that is not an object find returns null, so a number, a list or a "linear"
    // without exactly four entries falls through to the last line and is refused as a bad paint.
    const JsonValue* l = j->find("linear");
    if (l && l->isArray() && l->size() == 4) {
        p.kind = Paint::Kind::Linear;
        double at[4];
        int i = 0;
        // The size was tested to be 4, so the index stays inside the array.
        for (const JsonValue& v : *l) {
            if (!v.isNumber()) ctx.fail("gradient coordinates must be numbers");
            at[i++] = v.number();
        }
        p.x0 = at[0];
        p.y0 = at[1];
        p.x1 = at[2];
        p.y1 = at[3];
        const JsonValue* stops = j->find("stops");
        if (!stops || !stops->isArray()) ctx.fail("gradient without stops");
        for (const JsonValue& s : *stops) {
            // Taking the iterator reads nothing yet. It is dereferenced only after the test has
            // found a list of two, so an empty list or a plain number is refused before a
            // neighbouring value could be mistaken for its element.
            auto first = s.begin();
            if (!s.isArray() || s.size() != 2 || !first->isNumber() ||
                !std::next(first)->isString())
                ctx.fail("gradient stop must be [offset, colour]");
            p.stops.push_back({first->number(), color(std::next(first)->string(), ctx)});
        }
        return p;
    }
    ctx.fail("bad paint");
}

// Shared by clip children and button looks. A missing or null list means no placements; a list
// with one bad entry fails as a whole.
std::vector<Placement> placements(const JsonValue* j, int frames, const Ctx& ctx) {
    std::vector<Placement> out;
    if (!j || j->isNull()) return out;
    if (!j->isArray()) ctx.fail("placements must be a list");
    out.reserve(j->size());
    for (const JsonValue& e : *j) {
        if (!e.isObject()) ctx.fail("a placement must be an object");
        Placement p;
        p.name = str(e, "name", "", ctx);
        p.symbol = str(e, "symbol", "", ctx);
        if (p.symbol.empty()) ctx.fail("placement '" + p.name + "' names no symbol");
        // The bounds here only make the number fit an int. Whether the span lies inside the
        // timeline is judged later by checkSymbol, so 0 or -3 gets past this point and is refused
        // there, with the child's name in the message.
        p.from = whole(e, "from", 1, -kMostFrames, kMostFrames, ctx);
        // Without "from" and "to" a child stays for the whole timeline: in a clip of 40 frames it
        // gets 1..40.
        p.to = whole(e, "to", frames, -kMostFrames, kMostFrames, ctx);
        p.x = ranged(e, "x", 0, -kMostUnits, kMostUnits, ctx);
        p.y = ranged(e, "y", 0, -kMostUnits, kMostUnits, ctx);
        p.scaleX = ranged(e, "scaleX", 1, -kMostUnits, kMostUnits, ctx);
        p.scaleY = ranged(e, "scaleY", 1, -kMostUnits, kMostUnits, ctx);
        p.alpha = ranged(e, "alpha", 1, 0, 1, ctx);
        p.visible = boolean(e, "visible", true, ctx);
        out.push_back(std::move(p));
    }
    return out;
}

// Turns an object such as {"5": "stop", "9": ["stop", "stopSounds"]} into lists by frame. A single
// text counts as a list of one, and an empty list leaves no entry at all.
std::map<int, std::vector<std::string>> frameLists(const JsonValue* j, const char* what,
                                                   const Ctx& ctx) {
    std::map<int, std::vector<std::string>> out;
    if (!j || j->isNull()) return out;
    if (!j->isObject()) ctx.fail(std::string("'") + what + "' must be an object");
    for (const JsonValue& v : *j) {
        std::string k(v.key());
        int f = 0;
        // The whole key must be consumed: "5a" stops early and an empty key yields no number, so
        // both are refused. "-3" does parse and is caught later by checkSymbol's frame range.
        auto [end, ec] = std::from_chars(k.data(), k.data() + k.size(), f);
        if (ec != std::errc() || end != k.data() + k.size())
            ctx.fail(std::string(what) + ": '" + k + "' is not a frame number");
        // Texts are appended, so keys that come to the same frame, such as "5" and "05", join
        // their lists in document order.
        if (v.isString()) {
            out[f].emplace_back(v.string());
        } else if (v.isArray()) {
            for (const JsonValue& t : v) {
                if (!t.isString())
                    ctx.fail(std::string(what) + " on frame " + k + " must be texts");
                out[f].emplace_back(t.string());
            }
        } else {
            ctx.fail(std::string(what) + " on frame " + k + " must be a text or a list");
        }
    }
    return out;
}

// "markColours": one combining mark (a text of one character) to a colour.
std::shared_ptr<const MarkColours> markColours(const JsonValue& j, const Ctx& ctx) {
    const JsonValue* it = j.find("markColours");
    if (!it) return nullptr;
    if (!it->isObject()) ctx.fail("'markColours' must be an object");
    auto out = std::make_shared<MarkColours>();
    for (const JsonValue& c : *it) {
        std::string mark(c.key());
        const char* p = mark.c_str();
        // GLib reports a bad sequence as -1 and a cut-off one as -2, and neither may be used as a
        // character. The next-character test then makes sure that nothing follows: a combining
        // acute accent is two bytes long and passes, while a letter, or a mark with a letter after
        // it, is refused.
        gunichar ch = g_utf8_get_char_validated(p, static_cast<gssize>(mark.size()));
        if (mark.empty() || ch == static_cast<gunichar>(-1) || ch == static_cast<gunichar>(-2) ||
            g_utf8_next_char(p) != p + mark.size() ||
            g_unichar_type(ch) != G_UNICODE_NON_SPACING_MARK)
            ctx.fail("markColours: '" + mark + "' is not one combining mark");
        if (!c.isString()) ctx.fail("markColours: the colour of '" + mark + "' must be a text");
        // A mark given twice keeps its last colour.
        Color colour = color(c.string(), ctx);
        // A repeated mark changes the entry it already has, so a mark occurs once in the list and
        // keeps the position of its first appearance.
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

// Builds a definition from its own JSON, filling just the fields its kind uses. Names of other
// symbols, sounds, images and fonts are stored as they stand, because the symbols they refer to
// may not have been read yet; checkSymbol looks them up afterwards.
SymbolDef parseSymbol(const std::string& name, const JsonValue& j, const Ctx& ctx,
                      const std::shared_ptr<const MarkColours>& marks) {
    SymbolDef d;
    d.name = name;
    if (!j.isObject()) ctx.fail("is not an object");
    d.kind = str(j, "kind", "", ctx);
    d.className = str(j, "class", "", ctx);
    if (d.kind == "clip") {
        // Tested ahead of the range so that 0 or a negative count gets this plainer message. The
        // frame count must be known before the labels, children and sounds below are read, as they
        // are measured against it.
        if (num(j, "frames", 1, ctx) < 1) ctx.fail("has no frames");
        d.frames = whole(j, "frames", 1, 1, kMostFrames, ctx);
        if (const JsonValue* it = j.find("labels")) {
            if (!it->isObject()) ctx.fail("'labels' must be an object");
            for (const JsonValue& frame : *it) {
                std::string label(frame.key());
                // Stricter than whole(): 3.0 or 3e0 is refused as well, because isInteger looks at
                // how the number was written. With the range test below, the cast to int is exact.
                if (!frame.isInteger()) ctx.fail("label '" + label + "' has no frame number");
                double at = frame.number();
                if (at < 1 || at > d.frames)
                    ctx.fail("label '" + label + "' on frame " + shortNumber(at) +
                             " outside frames 1.." + std::to_string(d.frames));
                int f = static_cast<int>(at);
                // Labels are looked up in both directions, by name and by frame, and a frame has
                // room for one name: {"a": 4, "b": 4} is refused.
                if (d.labelAt.count(f))
                    ctx.fail("frame " + std::to_string(f) + " carries two labels");
                d.labels[label] = f;
                d.labelAt[f] = label;
            }
        }
        d.children = placements(j.find("children"), d.frames, ctx);
        if (const JsonValue* it = j.find("sounds")) {
            if (!it->isArray()) ctx.fail("'sounds' must be a list");
            for (const JsonValue& s : *it) {
                if (!s.isObject()) ctx.fail("a sound entry must be an object");
                double at = num(s, "frame", 0, ctx);
                // The default of 0 lies outside the timeline, so an entry that names no frame
                // fails here too. Several entries may share a frame; their sounds are appended in
                // document order.
                if (!(at >= 1 && at <= d.frames) || at != std::floor(at))
                    ctx.fail("sound on frame " + shortNumber(at) + " outside the frames");
                d.sounds[static_cast<int>(at)].push_back(str(s, "sound", "", ctx));
            }
        }
        d.actions = frameLists(j.find("actions"), "actions", ctx);
        if (const JsonValue* it = j.find("props")) {
            if (!it->isObject()) ctx.fail("'props' must be an object");
            for (const JsonValue& v : *it) {
                std::string k(v.key());
                if (!v.isString()) ctx.fail("prop '" + k + "' must be a text");
                d.props[k] = std::string(v.string());
            }
        }
    } else if (d.kind == "button") {
        // A look has no timeline, so 1 is passed as the default last frame, and checkSymbol leaves
        // the spans of these lists alone.
        d.up = placements(j.find("up"), 1, ctx);
        d.over = placements(j.find("over"), 1, ctx);
        d.down = placements(j.find("down"), 1, ctx);
        d.hit = placements(j.find("hit"), 1, ctx);
        // When a button is built its hit area falls back to the up look, so at least one of the
        // two has to exist.
        if (d.up.empty() && d.hit.empty()) ctx.fail("button has neither an up look nor a hit area");
    } else if (d.kind == "text") {
        TextStyle& t = d.text;
        t.text = str(j, "text", "", ctx);
        // The default gets no special treatment: checkSymbol still demands that the bundle hold
        // this font.
        t.font = str(j, "font", "Andika", ctx);
        t.size = ranged(j, "size", 24, 1, 1000, ctx);
        t.color = color(str(j, "color", "#000000", ctx), ctx);
        t.width = ranged(j, "width", 100, 0, kMostUnits, ctx);
        t.height = ranged(j, "height", 30, 0, kMostUnits, ctx);
        std::string a = str(j, "align", "left", ctx);
        if (a == "left")
            t.align = TextStyle::Align::Left;
        else if (a == "center")
            t.align = TextStyle::Align::Center;
        else if (a == "right")
            t.align = TextStyle::Align::Right;
        else
            ctx.fail("bad align '" + a + "'");
        std::string v = str(j, "valign", "top", ctx);
        if (v == "top")
            t.valign = TextStyle::VAlign::Top;
        else if (v == "middle")
            t.valign = TextStyle::VAlign::Middle;
        else if (v == "bottom")
            t.valign = TextStyle::VAlign::Bottom;
        else
            ctx.fail("bad valign '" + v + "'");
        t.bold = boolean(j, "bold", false, ctx);
        t.multiline = boolean(j, "multiline", false, ctx);
        t.input = boolean(j, "input", false, ctx);
        t.restrict = str(j, "restrict", "", ctx);
        // Set only when the key is there, so a field without a background or a border keeps what
        // TextStyle starts with.
        if (j.find("background")) t.background = color(str(j, "background", "", ctx), ctx);
        if (j.find("border")) t.border = color(str(j, "border", "", ctx), ctx);
        // The mark table comes from the library's head and is shared, not copied, among the texts
        // that ask for it. That is one reason why readHead has to run before the symbols are
        // parsed.
        if (boolean(j, "vowelColours", false, ctx)) {
            if (!marks) ctx.fail("asks for vowelColours but the bundle has no 'markColours'");
            t.markColours = marks;
        }
    } else if (d.kind == "shape") {
        if (const JsonValue* it = j.find("items")) {
            if (!it->isArray()) ctx.fail("'items' must be a list");
            d.items.reserve(it->size());
            for (const JsonValue& e : *it) {
                ShapeItem s;
                std::string type = str(e, "type", "", ctx);
                if (type == "rect") {
                    s.type = ShapeItem::Type::Rect;
                    s.x = num(e, "x", 0, ctx);
                    s.y = num(e, "y", 0, ctx);
                    s.w = num(e, "w", 0, ctx);
                    s.h = num(e, "h", 0, ctx);
                    s.r = num(e, "r", 0, ctx);
                } else if (type == "circle") {
                    s.type = ShapeItem::Type::Circle;
                    // For circles and ellipses x and y hold the centre, read from "cx" and "cy".
                    s.x = num(e, "cx", 0, ctx);
                    s.y = num(e, "cy", 0, ctx);
                    s.r = num(e, "r", 0, ctx);
                } else if (type == "ellipse") {
                    s.type = ShapeItem::Type::Ellipse;
                    s.x = num(e, "cx", 0, ctx);
                    s.y = num(e, "cy", 0, ctx);
                    s.rx = num(e, "rx", 0, ctx);
                    s.ry = num(e, "ry", 0, ctx);
                } else if (type == "poly" || type == "line") {
                    s.type = type == "poly" ? ShapeItem::Type::Poly : ShapeItem::Type::Line;
                    const JsonValue* pts = e.find("points");
                    // A missing list counts as 0 and is refused by the next test, which is what
                    // makes reading through pts below valid. Four coordinates are two points; an
                    // odd number would leave a point without its y.
                    size_t count = pts && pts->isArray() ? pts->size() : 0;
                    if ((pts && !pts->isArray()) || count % 2 != 0 || count < 4)
                        ctx.fail(type + " needs an even list of at least four coordinates");
                    s.points.reserve(count);
                    for (const JsonValue& v : *pts) {
                        if (!v.isNumber()) ctx.fail(type + " coordinates must be numbers");
                        s.points.push_back(v.number());
                    }
                    // A poly is closed and a line open unless the item says otherwise; either may
                    // override it.
                    s.closed = boolean(e, "closed", type == "poly", ctx);
                } else {
                    ctx.fail("unknown shape item '" + type + "'");
                }
                s.fill = paint(e.find("fill"), ctx);
                s.stroke = paint(e.find("stroke"), ctx);
                s.lineWidth = num(e, "lineWidth", 1, ctx);
                d.items.push_back(std::move(s));
            }
        }
    } else if (d.kind == "bitmap") {
        // A width or height of 0, also the default, means that the size is taken from the entry in
        // the library's "images" when the node is built.
        d.image = str(j, "image", "", ctx);
        d.bmpWidth = ranged(j, "width", 0, 0, kMostUnits, ctx);
        d.bmpHeight = ranged(j, "height", 0, 0, kMostUnits, ctx);
    } else {
        // A symbol with no "kind" at all ends here too, with an empty name in the message.
        ctx.fail("unknown kind '" + d.kind + "'");
    }
    return d;
}

// A file the library names, by the bundle's path rule: its name inside the bundle.
std::string bundleFile(const ByteSource& bundle, const JsonValue& entry, const std::string& what,
                       const Ctx& ctx) {
    std::string file = str(entry, "file", "", ctx);
    if (file.empty()) ctx.fail(what + " names no file");
    // The name is judged as it was written and normalised only afterwards. The stored form is the
    // one later given to the bundle's contains and to loadPng.
    if (bundle.refuses(file)) ctx.fail(what + ": file '" + file + "' lies outside the bundle");
    return normalBundleName(file);
}

}  // namespace

// Throws when library.json cannot be read or is at fault, so a returned library has passed the
// checks of the way it was read. An index speeds up the start, and its absence is no error.
std::shared_ptr<Library> Library::load(std::shared_ptr<const ByteSource> bundle,
                                       const Registry* registry, bool byIndex) {
    std::string path = bundle->describe("library.json");
    auto text = bundle->read("library.json");
    if (!text) throw BundleError("lectern: " + path + ": cannot be read");
    if (auto index = byIndex ? bundle->read(kLibraryIndexFile) : std::nullopt) {
        // The text goes in by reference and is moved from only once the index has been accepted.
        // After a null it is therefore still whole for the full parse below. A fault in the
        // library itself is thrown and does not lead to a second attempt.
        auto lib = readIndexed(*text, *index, bundle, registry, path);
        if (lib) return lib;
    }
    return parse(*text, std::move(bundle), registry, path, true);
}

std::shared_ptr<Library> Library::load(const std::string& path, const Registry* registry,
                                       bool byIndex) {
    return load(openBundle(path), registry, byIndex);
}

std::shared_ptr<Library> Library::parse(const std::string& text, const std::string& dir,
                                        const Registry* registry, const std::string& fileName,
                                        bool checkFiles) {
    return parse(text, std::make_shared<FolderSource>(dir), registry, fileName, checkFiles);
}

namespace {

// A JSON text as one tree of values, or the library's one line.
void readTree(std::optional<JsonTree>& tree, std::string_view text, const Ctx& ctx) {
    // Turns the parser's own error into a BundleError that names the file and, for a symbol read
    // through the index, the symbol. The tree is built in place in the caller's optional, where it
    // must stay for as long as its values are used.
    try {
        tree.emplace(text);
    } catch (const JsonError& e) {
        // Syntax faults and numbers beyond a double's range (9e999) alike.
        ctx.fail(std::string("not valid JSON (") + e.what() + ")");
    }
}

}  // namespace

// Reads everything except the symbols and copies it into the library, so the tree may go
// afterwards. The bundle must be set beforehand, since bundleFile asks it about the names of
// fonts, sounds and images.
void Library::readHead(const JsonValue& j, const std::string& fileName) {
    Ctx ctx{fileName, ""};
    if (!j.isObject()) ctx.fail("not a symbol library");
    // A library without "format" is accepted. One that has it must say exactly 1, so a null or the
    // text "1" is refused.
    if (const JsonValue* it = j.find("format"); it && !(it->isNumber() && it->number() == 1))
        ctx.fail("'format' is " + written(*it) + ", and this program reads format 1 only");
    _fileName = fileName;
    _root = str(j, "root", "", ctx);
    // Without a "stage" the fields keep their initial values; with one, its missing entries take
    // the defaults given here.
    if (const JsonValue* it = j.find("stage")) {
        if (!it->isObject()) ctx.fail("'stage' must be an object");
        _stageW = ranged(*it, "width", 750, 1, kMostStageUnits, ctx);
        _stageH = ranged(*it, "height", 1334, 1, kMostStageUnits, ctx);
        _fps = ranged(*it, "fps", 60, kFewestFps, kMostFps, ctx);
        std::string bg = str(*it, "background", "#ffffff", ctx);
        _background = color(bg, ctx);
    }
    if (const JsonValue* it = j.find("fonts")) {
        if (!it->isArray()) ctx.fail("'fonts' must be a list");
        for (const JsonValue& f : *it) {
            std::string family = str(f, "family", "", ctx);
            if (family.empty()) ctx.fail("a font names no family");
            _fonts.push_back({family, bundleFile(*_bundle, f, "font " + family, ctx)});
        }
    }
    // A name given twice keeps its last entry.
    if (const JsonValue* it = j.find("sounds")) {
        if (!it->isObject()) ctx.fail("'sounds' must be an object");
        for (const JsonValue& s : *it) {
            std::string id(s.key());
            _sounds[id] = {bundleFile(*_bundle, s, "sound " + id, ctx),
                           ranged(s, "ms", 0, 0, kMostSoundMs, ctx)};
        }
    }
    if (const JsonValue* it = j.find("images")) {
        if (!it->isObject()) ctx.fail("'images' must be an object");
        for (const JsonValue& s : *it) {
            std::string id(s.key());
            _images[id] = {bundleFile(*_bundle, s, "image " + id, ctx),
                           ranged(s, "width", 0, 0, kMostUnits, ctx),
                           ranged(s, "height", 0, 0, kMostUnits, ctx)};
        }
    }
    _marks = markColours(j, ctx);
    // Gathered once as a set, so checking a text symbol's font is a lookup; fonts of one family
    // simply merge.
    for (auto& f : _fonts) _families.insert(f.family);
}

std::shared_ptr<Library> Library::parse(const std::string& text,
                                        std::shared_ptr<const ByteSource> bundle,
                                        const Registry* registry, const std::string& fileName,
                                        bool checkFiles) {
    Ctx ctx{fileName, ""};
    std::optional<JsonTree> tree;
    readTree(tree, text, ctx);
    const JsonValue& j = tree->root();
    // The fields are filled in the order in which they are needed: the bundle before the head, the
    // head before the symbols.
    auto lib = std::make_shared<Library>();
    lib->_bundle = std::move(bundle);
    lib->_registry = registry;
    lib->readHead(j, fileName);
    const JsonValue* syms = j.find("symbols");
    if (!syms || !syms->isObject()) ctx.fail("no 'symbols'");
    for (const JsonValue& s : *syms) {
        std::string name(s.key());
        Ctx sc{fileName, name};
        // A name given twice keeps its last definition, but the earlier one has been parsed as
        // well and must have been well formed.
        lib->_symbols.insert_or_assign(name, parseSymbol(name, s, sc, lib->_marks));
    }
    // Runs after the last symbol is in, because a symbol may place one that stands later in the
    // text.
    lib->validate(checkFiles);
    return lib;
}

std::string libraryTextHash(std::string_view text) {
    // FNV-1a over little-endian 64-bit words, the last one padded with zero bytes. It tells a
    // library from the one its index was written for; it is no defence against a forged one,
    // and needs none: each symbol is still checked as it is read.
    uint64_t hash = 0xcbf29ce484222325ULL ^ text.size();
    // The part that can be read in full words: for 20 bytes this is 16, so two words are copied
    // whole and the last 4 bytes are gathered one by one. The length is mixed in at the start,
    // since the zero padding alone could not tell a short text from one that ends in zero bytes.
    const size_t whole = text.size() / 8 * 8;
    for (size_t at = 0; at < text.size(); at += 8) {
        uint64_t word = 0;
        if (at < whole) {
            std::memcpy(&word, text.data() + at, 8);
            // Swapped on big-endian machines so that a text has the same hash wherever it is
            // computed.
            if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        } else {
            // The first byte goes lowest, as in the words copied above. The cast to unsigned keeps
            // a byte of 0x80 or more from spreading its sign over the higher ones.
            for (size_t k = 0; at + k < text.size(); ++k)
                word |= static_cast<uint64_t>(static_cast<unsigned char>(text[at + k])) << (8 * k);
        }
        hash = (hash ^ word) * 0x100000001b3ULL;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

// Null means that the index does not fit and the caller should read the text whole; a fault in the
// library's own head or root symbol is thrown, as in parse. The index is tested completely before
// anything is taken from it, because later lookups use its positions without testing them again.
std::shared_ptr<Library> Library::readIndexed(std::string& text, const std::string& indexText,
                                              const std::shared_ptr<const ByteSource>& bundle,
                                              const Registry* registry,
                                              const std::string& fileName) {
    // An index that does not fit this very text (the library edited by hand since the build,
    // or an index from another build) is passed over: the library is then read and checked
    // whole, as one without an index is.
    std::unique_ptr<JsonTree> tree;
    try {
        tree = std::make_unique<JsonTree>(indexText);
    } catch (const JsonError&) {
        return nullptr;
    }
    const JsonValue& index = tree->root();
    // Gives -1 for whatever is not a whole number from 0 up. As -1 fails the tests below, a
    // missing or misshapen entry needs no case of its own.
    auto number = [&](const JsonValue* v) {
        return v && v->isInteger() && v->number() >= 0 ? v->number() : -1.0;
    };
    const JsonValue* format = index.isObject() ? index.find("format") : nullptr;
    const JsonValue* bytes = index.isObject() ? index.find("bytes") : nullptr;
    const JsonValue* hash = index.isObject() ? index.find("hash") : nullptr;
    const JsonValue* span = index.isObject() ? index.find("symbols") : nullptr;
    const JsonValue* names = index.isObject() ? index.find("names") : nullptr;
    const JsonValue* spans = index.isObject() ? index.find("spans") : nullptr;
    // The spans are one flat list holding a start and a length for each name, so three names need
    // six numbers. The tests run from left to right, and a value is looked into only after it is
    // known to exist.
    if (number(format) != 1 || number(bytes) != static_cast<double>(text.size()) || !hash ||
        !hash->isString() || !span || !span->isArray() || span->size() != 2 || !names ||
        !names->isArray() || !spans || !spans->isArray() || spans->size() != 2 * names->size())
        return nullptr;
    // Compared after the cheap tests, because it has to go through the whole text.
    if (hash->string() != libraryTextHash(text)) return nullptr;
    auto bound = span->begin();
    // The two values are read in order: the first declarator steps the iterator on before the
    // second one uses it.
    const double begin = number(&*bound++), end = number(&*bound);
    // The symbols' object is the library's last member: "symbols":{...}}
    if (begin < 0 || end <= begin || end + 1 != static_cast<double>(text.size()) ||
        text[static_cast<size_t>(begin)] != '{' || text[static_cast<size_t>(end) - 1] != '}')
        return nullptr;
    // The names in strictly rising byte order, for a binary search; each span inside the
    // symbols' object.
    const JsonValue* previous = nullptr;
    // Strictly rising also rules out a name given twice, so a search can meet one entry at most.
    for (const JsonValue& name : *names) {
        if (!name.isString() || (previous && !(previous->string() < name.string()))) return nullptr;
        previous = &name;
    }
    for (auto it = spans->begin(); it != spans->end();) {
        // A start, then its length; the count was found even, so the second step stays in the
        // list. A symbol is at least the two bytes of {}. With the symbols' object at 100 up to
        // 200, a start of 101 and a length of 98 still fits, and 99 would run into its closing
        // brace.
        const double at = number(&*it++), length = number(&*it++);
        if (at <= begin || length < 2 || at + length >= end) return nullptr;
    }

    Ctx ctx{fileName, ""};
    auto lib = std::make_shared<Library>();
    lib->_bundle = bundle;
    lib->_registry = registry;
    // Everything but the symbols, read and checked as ever.
    std::string head = text.substr(0, static_cast<size_t>(begin)) + "{}}";
    // The head ends with the opening of "symbols", so the added text supplies an empty object for
    // it and the brace that closes the library. The result is valid JSON that can be read without
    // touching a single symbol.
    std::optional<JsonTree> headTree;
    readTree(headTree, head, ctx);
    lib->readHead(headTree->root(), fileName);
    // These pointers are later indexed like plain arrays. That works because strings and numbers
    // have nothing inside them, so their values lie side by side in the tree; the type tests above
    // are what guarantee it.
    lib->_names = &*names->begin();
    lib->_spans = &*spans->begin();
    lib->_count = names->size();
    // One mark per index entry, set once its reading has begun; _left counts the entries without a
    // mark.
    lib->_taken.assign(lib->_count, 0);
    lib->_left = lib->_count;
    // Moves the owning pointer and not the tree, so _names and _spans go on pointing at its
    // values.
    lib->_index = std::move(tree);
    lib->_text = std::move(text);
    // Must be set before validate, which would otherwise take the few symbols read so far for the
    // whole library.
    lib->_indexed = true;
    lib->validate(true);
    return lib;
}

// Checks the root and the files in both ways of reading. The symbols and their cycles are checked
// here only for a library that was parsed whole.
void Library::validate(bool checkFiles) {
    Ctx top{_fileName, ""};
    if (_root.empty()) top.fail("names no root symbol");
    // In an indexed library this reads and checks the root symbol, so a fault in it shows at load
    // time rather than at first use.
    const SymbolDef* root = symbol(_root);
    if (!root) top.fail("root symbol '" + _root + "' is not in the library");
    if (root->kind != "clip") top.fail("root symbol '" + _root + "' is not a clip");
    if (checkFiles) {
        // A name that leaves the bundle is never looked up, so it counts as missing too.
        auto missing = [&](const std::string& what, const std::string& file) {
            top.fail(what + ": file " + file + " is missing from " + _bundle->where());
        };
        for (auto& f : _fonts)
            if (!_bundle->contains(f.file)) missing("font " + f.family, f.file);
        for (auto& [id, s] : _sounds)
            if (!_bundle->contains(s.file)) missing("sound " + id, s.file);
        for (auto& [id, s] : _images)
            if (!_bundle->contains(s.file)) missing("image " + id, s.file);
    }
    // Read through an index, each symbol is checked as it is read; the content builder
    // checked the whole library, cycles among its symbols included, when it wrote the index.
    if (_indexed) return;

    // What each symbol places, found once here for the check of cycles below.
    Edges edges;
    edges.reserve(_symbols.size());
    // A placement of an unknown symbol has thrown by the end of this loop, so the edges lead to
    // symbols that exist.
    for (auto& [name, d] : _symbols) checkSymbol(d, &edges);

    // A symbol that places itself, directly or through others, would never finish building.
    // Walked without recursion, so that a long chain of symbols cannot exhaust the stack.
    enum : uint8_t { Unseen, Open, Done };
    // A symbol first looked up here gets the value 0, which is Unseen. Open marks a symbol on the
    // path now being walked, Done one whose placements have been followed to the end.
    std::unordered_map<const SymbolDef*, uint8_t> state;
    state.reserve(_symbols.size());
    std::vector<std::pair<const SymbolDef*, size_t>> path;  // a symbol and its next edge
    for (const auto& [name, d] : _symbols) {
        if (state[&d] != Unseen) continue;
        state[&d] = Open;
        path.emplace_back(&d, 0);
        while (!path.empty()) {
            auto& [at, next] = path.back();
            const auto& out = edges[at];
            // With its last edge followed, a symbol leaves the path as Done and is not walked
            // again, however many others place it.
            if (next == out.size()) {
                state[at] = Done;
                path.pop_back();
                continue;
            }
            // The edge counter moves on before anything is pushed: next refers into the path's
            // last element, and emplace_back may move the elements and leave that reference
            // dangling.
            const SymbolDef* to = out[next++];
            uint8_t& seen = state[to];
            // Meeting a symbol still on the path closes a circle: with a placing b, b placing c
            // and c placing a, the walk finds a Open. Meeting a Done one just means that two
            // symbols share a child.
            if (seen == Open)
                Ctx{_fileName, to->name}.fail("places itself (directly or through its children)");
            if (seen == Unseen) {
                seen = Open;
                path.emplace_back(to, 0);
            }
        }
    }
}

// Checks what a symbol refers to outside itself. With edges given, it also notes the symbols
// placed, for the walk in validate; an indexed read passes null because no such walk follows.
void Library::checkSymbol(const SymbolDef& d, Edges* edges) const {
    const std::string& name = d.name;
    Ctx ctx{_fileName, name};
    auto checkPlacements = [&](const std::vector<Placement>& list, bool timeline) {
        for (size_t i = 0; i < list.size(); ++i) {
            const Placement& p = list[i];
            // Appended rather than "#" + ..., which GCC 12 at -O3 misreads as an overlapping copy.
            std::string who = p.name;
            // An unnamed child is called by its place in its list, counted from 0: the first one
            // is #0.
            if (who.empty()) who.append("#").append(std::to_string(i));
            // A symbol not yet read is looked for in the index without reading it, so checking a
            // clip does not pull in its children. The symbol's own name is let through, since one
            // read through the index is checked before it is stored.
            auto placed = _symbols.find(p.symbol);
            if (placed != _symbols.end()) {
                if (edges) (*edges)[&d].push_back(&placed->second);
            } else if (p.symbol != name && entryOf(p.symbol) == kNoEntry) {
                ctx.fail("child " + who + " places unknown symbol '" + p.symbol + "'");
            }
            if (!timeline) continue;
            if (p.from < 1 || p.to > d.frames || p.from > p.to)
                ctx.fail("child " + who + " spans frames " + std::to_string(p.from) + ".." +
                         std::to_string(p.to) + " outside 1.." + std::to_string(d.frames));
            if (p.name.empty()) continue;
            // A name may be used again once its earlier holder has left. Spans 1..9 and 10..20 may
            // share a name, while 1..10 and 10..20 may not, as both hold frame 10. Unnamed
            // children were skipped above.
            for (size_t k = i + 1; k < list.size(); ++k) {
                const Placement& q = list[k];
                if (q.name == p.name && q.from <= p.to && p.from <= q.to)
                    ctx.fail("two children named " + p.name + " share frames");
            }
        }
    };

    // A class name calls for registered behaviour, under either the symbol's own name or the
    // class. Without a registry nothing is known about behaviour and the test is left out.
    if (_registry && !d.className.empty() && !_registry->find(name) &&
        !_registry->find(d.className))
        ctx.fail("class '" + d.className + "' has no behaviour");
    if (d.kind == "clip") {
        checkPlacements(d.children, true);
        for (auto& [f, ids] : d.sounds) {
            if (f < 1 || f > d.frames)
                ctx.fail("sound on frame " + std::to_string(f) + " outside the frames");
            for (auto& id : ids)
                if (!_sounds.count(id))
                    ctx.fail("sound '" + id + "' on frame " + std::to_string(f) +
                             " has no recording");
        }
        for (auto& [f, tags] : d.actions) {
            if (f < 1 || f > d.frames)
                ctx.fail("action on frame " + std::to_string(f) + " outside the frames");
            for (auto& tag : tags) {
                // These two tags are accepted without a class. Other tags must have been
                // registered for the symbol or its class, provided there is a registry to ask.
                if (tag == "stop" || tag == "stopSounds") continue;
                if (!_registry) continue;
                bool known = _registry->handlesAction(name, tag) ||
                             (!d.className.empty() && _registry->handlesAction(d.className, tag));
                if (!known)
                    ctx.fail("action '" + tag + "' on frame " + std::to_string(f) +
                             " is not handled by its class");
            }
        }
    } else if (d.kind == "button") {
        checkPlacements(d.up, false);
        checkPlacements(d.over, false);
        checkPlacements(d.down, false);
        checkPlacements(d.hit, false);
    } else if (d.kind == "text") {
        // Text is drawn only with the bundle's own fonts, so a family it does not hold
        // (or a bundle with no fonts at all) would draw nothing: refuse it at start.
        if (!_families.count(d.text.font))
            ctx.fail("font '" + d.text.font + "' is not in the bundle");
    } else if (d.kind == "bitmap") {
        if (!_images.count(d.image)) ctx.fail("image '" + d.image + "' is not in the bundle");
    }
}

// Halves the range [lo, hi) of names until it is empty. With no index, or after its release, the
// count is 0 and the answer comes without touching the names. An entry already read is found as
// well, so the caller must look at _taken.
size_t Library::entryOf(std::string_view name) const {
    // The names of the index are in rising order, each one value of the index's tree.
    size_t lo = 0, hi = _count;
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        std::string_view at = _names[mid].string();
        if (at == name) return mid;
        if (at < name)
            lo = mid + 1;
        else
            hi = mid;
    }
    return kNoEntry;
}

// Returns null for an unknown name, but throws if the symbol has to be read now and proves faulty.
// Although const, it can add to the library, so calls from several threads must not overlap.
const SymbolDef* Library::symbol(const std::string& name) const {
    auto it = _symbols.find(name);
    if (it != _symbols.end()) return &it->second;
    if (_left == 0) return nullptr;
    const size_t entry = entryOf(name);
    // An entry that is taken and yet not among the symbols failed when it was read. That failure
    // was thrown then; asking again gives null.
    if (entry == kNoEntry || _taken[entry]) return nullptr;
    return readEntry(entry);
}

const SymbolDef* Library::readEntry(size_t entry) const {
    // Taken before it is read: a symbol that fails its check stays out of the library.
    _taken[entry] = 1;
    --_left;
    const std::string name(_names[entry].string());
    // Start and length lie side by side: entry 3 has them at 6 and 7. readIndexed found both to be
    // whole numbers inside the text, so the casts and the cut below stay in bounds.
    const auto at = static_cast<size_t>(_spans[2 * entry].number());
    const auto length = static_cast<size_t>(_spans[2 * entry + 1].number());
    Ctx ctx{_fileName, name};
    std::optional<JsonTree> tree;
    readTree(tree, std::string_view(_text).substr(at, length), ctx);
    SymbolDef d = parseSymbol(name, tree->root(), ctx, _marks);
    // Checked before it is stored, so a faulty symbol does not become visible to later lookups.
    checkSymbol(d, nullptr);
    auto placed = _symbols.insert_or_assign(name, std::move(d)).first;
    // Every symbol read: the text and the index are no longer needed.
    if (_left == 0) {
        // Swapping with an empty string gives the memory back, which clear() need not do.
        std::string().swap(_text);
        // The pointers and the count are reset together with the tree they belong to, so entryOf
        // finds an empty range instead of released values.
        _names = _spans = nullptr;
        _count = 0;
        _index.reset();
    }
    return &placed->second;
}

const std::map<std::string, SymbolDef>& Library::symbols() const {
    // Reads whatever is still missing, so the map is complete on return unless a symbol failed
    // earlier. Both conditions are tested anew on each round because the last readEntry sets them
    // to 0.
    for (size_t entry = 0; _left > 0 && entry < _count; ++entry)
        if (!_taken[entry]) readEntry(entry);
    return _symbols;
}

namespace {
// Counted per thread, so nodes being built on one thread do not use up the levels of another.
thread_local int makingLevels = 0;
}  // namespace

// Bounds how deep one making may nest inside another. An indexed library has had no check for
// cycles here, so a button whose look places the button itself would otherwise recurse until the
// stack ran out.
MakingLevel::MakingLevel(const Library& library, const std::string& symbol) {
    if (++makingLevels > kMostMakingLevels) {
        // Taken back by hand, since the destructor does not run for an object whose constructor
        // throws; the count would otherwise stay one too high.
        --makingLevels;
        Ctx{library.fileName(), symbol}.fail("places itself (directly or through its children)");
    }
}

MakingLevel::~MakingLevel() { --makingLevels; }

// Null for an unknown name and also for a symbol of another kind, whose freshly made node is
// dropped again.
std::shared_ptr<Clip> Library::instantiateClip(const std::string& name) const {
    auto n = instantiate(name);
    return n && n->isClip() ? std::static_pointer_cast<Clip>(n) : nullptr;
}

std::shared_ptr<Node> Library::instantiate(const std::string& name) const {
    const SymbolDef* d = symbol(name);
    if (!d) return nullptr;
    // Lives until the node is finished, so the nodes made for a button's looks count as levels
    // below it.
    MakingLevel level(*this, name);
    if (d->kind == "clip") {
        std::shared_ptr<Clip> c;
        const Registry::Factory* f = nullptr;
        if (_registry) {
            // A factory under the symbol's own name goes before one under its class, so a single
            // symbol can have behaviour of its own. With neither, a plain Clip is made.
            f = _registry->find(name);
            if (!f && !d->className.empty()) f = _registry->find(d->className);
        }
        c = f ? (*f)() : std::make_shared<Clip>();
        c->bind(this, d);
        return c;
    }
    if (d->kind == "button") {
        // A look is a plain clip that is bound to no symbol. Its children are therefore added by
        // hand here, and those that are clips are sent to their first frame. An empty list gives
        // null and not an empty clip.
        auto makeLook = [&](const std::vector<Placement>& list) -> std::shared_ptr<Clip> {
            if (list.empty()) return nullptr;
            auto look = std::make_shared<Clip>();
            for (auto& p : list)
                if (auto child = instantiate(p)) {
                    look->addChild(child);
                    if (auto* cc = child->asClip()) cc->enterFirstFrame();
                }
            return look;
        };
        auto b = std::make_shared<Button>();
        b->setSymbol(name);
        auto up = makeLook(d->up);
        // A missing look reuses the node of another instead of building a second one. A button
        // with just up and down gets up, up, down, up in the order of setLooks.
        auto over = d->over.empty() ? up : makeLook(d->over);
        auto down = d->down.empty() ? over : makeLook(d->down);
        auto hit = d->hit.empty() ? up : makeLook(d->hit);
        b->setLooks(up, over, down, hit);
        return b;
    }
    if (d->kind == "text") {
        auto t = std::make_shared<TextField>();
        t->setSymbol(name);
        t->setStyle(d->text);
        return t;
    }
    if (d->kind == "shape") {
        auto s = std::make_shared<Shape>();
        s->setSymbol(name);
        s->setItems(d->items);
        return s;
    }
    if (d->kind == "bitmap") {
        auto b = std::make_shared<Bitmap>();
        b->setSymbol(name);
        auto it = _images.find(d->image);
        if (it != _images.end()) {
            b->loadPng(*_bundle, it->second.file);
            // Width and height fall back separately: a symbol 200 wide with no height, showing an
            // image of 400 by 300, gets a box of 200 by 300.
            b->setBox(d->bmpWidth > 0 ? d->bmpWidth : it->second.width,
                      d->bmpHeight > 0 ? d->bmpHeight : it->second.height);
        }
        return b;
    }
    // Not reached by a symbol from parseSymbol, which refuses other kinds.
    return nullptr;
}

// Collects the recordings of the clips in the tree as it stands now, a parent before its children.
// An id met again is left out, so the list follows the order of first meeting.
std::vector<std::string> Library::recordingsUnder(const Node& node) const {
    std::vector<std::string> out;
    std::set<std::string> seen;
    std::function<void(const Node&)> visit = [&](const Node& n) {
        if (n.kind() == NodeKind::Clip) {
            const auto& clip = static_cast<const Clip&>(n);
            std::vector<std::string> ids;
            // A clip bound to no symbol, such as a button's look, has no definition. It can still
            // add recordings of its own, and its children are visited all the same.
            if (clip.def())
                for (const auto& [frame, onFrame] : clip.def()->sounds)
                    ids.insert(ids.end(), onFrame.begin(), onFrame.end());
            clip.addRecordings(ids);
            for (auto& id : ids)
                if (seen.insert(id).second) out.push_back(std::move(id));
        }
        for (const auto& c : n.children()) visit(*c);
    };
    visit(node);
    return out;
}

// Makes the symbol and lays the placement's own values over it. The span of frames is not applied
// to the node, so a caller with a timeline has to keep to it itself.
std::shared_ptr<Node> Library::instantiate(const Placement& p) const {
    auto n = instantiate(p.symbol);
    if (!n) return nullptr;
    n->setName(p.name);
    n->setX(p.x);
    n->setY(p.y);
    n->setScaleX(p.scaleX);
    n->setScaleY(p.scaleY);
    n->setAlpha(p.alpha);
    n->setVisible(p.visible);
    return n;
}

}  // namespace rt
