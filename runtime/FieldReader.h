#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/EnumText.h"
#include "runtime/Geometry.h"
#include "runtime/JsonValue.h"
#include "runtime/Symbols.h"

namespace rt {

// The longest timeline a clip may have; every count the loader turns into an int stays well
// inside int's range, so no conversion can overflow.
inline constexpr double kMostFrames = 100000;
// The largest size or coordinate of anything in the bundle, in design units or pixels.
inline constexpr double kMostUnits = 1000000;

// Reads the fields of library.json for one place in it (the file, and the symbol when there is
// one) and stops at the first fault with the loader's one line naming that place.
class FieldReader {
  public:
    FieldReader(std::string file, std::string symbol)
        : _file(std::move(file)), _symbol(std::move(symbol)) {}

    [[noreturn]] void fail(const std::string& what) const;

    // The member `key` of `j` when it is there and not null; `j` must be an object.
    const JsonValue* member(const JsonValue& j, const char* key) const;
    double num(const JsonValue& j, const char* key, double dflt) const;
    // A number that must lie in [lo, hi].
    double ranged(const JsonValue& j, const char* key, double dflt, double lo, double hi) const;
    // A whole number in [lo, hi], checked before it becomes an int.
    int whole(const JsonValue& j, const char* key, int dflt, double lo, double hi) const;
    std::string str(const JsonValue& j, const char* key, const std::string& dflt) const;
    bool boolean(const JsonValue& j, const char* key, bool dflt) const;
    Color color(std::string_view text) const;
    // A fill or stroke: absent, a colour, or a linear gradient.
    Paint paint(const JsonValue* j) const;

    // The text member `key` (`dflt` when absent) as the enum value it names; `what` names the
    // field in the fault ("bad align 'x'").
    template <class E, size_t N>
    E choice(const JsonValue& j, const char* key, const char* dflt, const EnumText<E> (&names)[N],
             const char* what) const {
        std::string text = str(j, key, dflt);
        if (auto value = enumFromText(text, names)) return *value;
        fail(std::string("bad ") + what + " '" + text + "'");
    }

  private:
    std::string _file;
    std::string _symbol;
};

// A number as the loader's messages write it.
std::string shortNumber(double v);
// A value as it would be written, for messages about a scalar.
std::string written(const JsonValue& v);

}  // namespace rt
