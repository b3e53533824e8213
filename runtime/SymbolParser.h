#pragma once
#include <memory>
#include <string>

#include "runtime/FieldReader.h"
#include "runtime/JsonValue.h"
#include "runtime/Symbols.h"

namespace rt {

// Turns the JSON of library.json into symbol definitions, checking each field as it reads it.
// Each kind of symbol has a parser of its own in one table; a fault stops at the first field
// with the loader's one line.
class SymbolParser {
  public:
    // `marks`: the bundle's mark colours, for text symbols that ask for them (may be null).
    explicit SymbolParser(std::shared_ptr<const MarkColours> marks) : _marks(std::move(marks)) {}

    SymbolDef parse(const std::string& name, const JsonValue& j, const FieldReader& in) const;

    // The library's "markColours": one combining mark (a text of one character) to a colour;
    // null when it has none.
    static std::shared_ptr<const MarkColours> markColours(const JsonValue& j,
                                                          const FieldReader& in);

  private:
    std::shared_ptr<const MarkColours> _marks;
};

}  // namespace rt
