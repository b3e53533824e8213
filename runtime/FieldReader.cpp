/*
 * Turns members of parsed JSON into checked C++ values and throws at the first one that does not
 * fit. The keyed readers look up through member(), so an absent member and a null one both give
 * the caller's default, while a wrong type is a fault. whole() builds on ranged(), and ranged() on
 * num(), each adding one check. The object's only state is the place named in messages, so calls
 * may come in any order.
 */
#include "runtime/FieldReader.h"

#include <cmath>
#include <sstream>

#include "runtime/BundleError.h"

namespace rt {

// Never returns, so the readers use a value right after its check without an else branch.
void FieldReader::fail(const std::string& what) const {
    std::string where = "lectern: " + _file + ": ";
    if (!_symbol.empty()) where += "symbol " + _symbol + ": ";
    throw BundleError(where + what);
}

// The stream's default precision keeps six significant digits: 0.5 gives "0.5", but 1234567 gives
// "1.23457e+06".
std::string shortNumber(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

const JsonValue* FieldReader::member(const JsonValue& j, const char* key) const {
    if (!j.isObject()) fail(std::string("looked for '") + key + "' in something not an object");
    const JsonValue* v = j.find(key);
    return v && !v->isNull() ? v : nullptr;
}

double FieldReader::num(const JsonValue& j, const char* key, double dflt) const {
    const JsonValue* v = member(j, key);
    if (!v) return dflt;
    if (!v->isNumber()) fail(std::string("'") + key + "' is not a number");
    return v->number();
}

double FieldReader::ranged(const JsonValue& j, const char* key, double dflt, double lo,
                           double hi) const {
    double v = num(j, key, dflt);
    // Written as a negated "inside" test so that NaN, which fails every comparison, is refused
    // too. The default goes through the same test, so it must lie in the range.
    if (!(v >= lo && v <= hi))
        fail(std::string("'") + key + "' is " + shortNumber(v) + ", not from " + shortNumber(lo) +
             " to " + shortNumber(hi));
    return v;
}

int FieldReader::whole(const JsonValue& j, const char* key, int dflt, double lo, double hi) const {
    double v = ranged(j, key, dflt, lo, hi);
    // The range is already checked here, so the cast below fits as long as lo and hi lie within
    // int. 3.0 passes; 2.5 has floor 2 and is refused.
    if (v != std::floor(v))
        fail(std::string("'") + key + "' is " + shortNumber(v) + ", not a whole number");
    return static_cast<int>(v);
}

std::string FieldReader::str(const JsonValue& j, const char* key, const std::string& dflt) const {
    const JsonValue* v = member(j, key);
    if (!v) return dflt;
    if (!v->isString()) fail(std::string("'") + key + "' is not a text");
    return std::string(v->string());
}

bool FieldReader::boolean(const JsonValue& j, const char* key, bool dflt) const {
    const JsonValue* v = member(j, key);
    if (!v) return dflt;
    if (!v->isBoolean()) fail(std::string("'") + key + "' is not true or false");
    return v->boolean();
}

std::string written(const JsonValue& v) {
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

Color FieldReader::color(std::string_view text) const {
    Color c;
    std::string s(text);
    if (!Color::parse(s, c)) fail("bad colour '" + s + "'");
    return c;
}

Paint FieldReader::paint(const JsonValue* j) const {
    Paint p;
    if (!j || j->isNull()) return p;
    if (j->isString()) {
        p.kind = Paint::Kind::Solid;
        p.color = color(j->string());
        return p;
    }
    const JsonValue* l = j->find("linear");
    if (!l || !l->isArray() || l->size() != 4) fail("bad paint");
    p.kind = Paint::Kind::Linear;
    // Four slots suffice because the size was checked above.
    double at[4];
    int i = 0;
    for (const JsonValue& v : *l) {
        if (!v.isNumber()) fail("gradient coordinates must be numbers");
        at[i++] = v.number();
    }
    p.x0 = at[0];
    p.y0 = at[1];
    p.x1 = at[2];
    p.y1 = at[3];
    const JsonValue* stops = j->find("stops");
    if (!stops || !stops->isArray()) fail("gradient without stops");
    for (const JsonValue& s : *stops) {
        auto first = s.begin();
        // The order matters: the elements are looked at only once the value is known to be a list
        // of two.
        if (!s.isArray() || s.size() != 2 || !first->isNumber() || !std::next(first)->isString())
            fail("gradient stop must be [offset, colour]");
        p.stops.push_back({first->number(), color(std::next(first)->string())});
    }
    return p;
}

}  // namespace rt
