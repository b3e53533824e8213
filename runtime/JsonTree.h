#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/JsonValue.h"

namespace rt {

// A fault in a JSON text: what is wrong and at which byte, in one line.
class JsonError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A JSON document (RFC 8259) read in one pass: strict syntax, texts checked to be UTF-8,
// numbers that a double cannot hold refused. The symbol library is the largest text the app
// reads at start, and reading it into nested maps and strings cost more than everything else
// the start does; this keeps one array of values and one copy of the text, the escapes of the
// few texts that have them decoded in place.
class JsonTree {
  public:
    // Throws JsonError.
    explicit JsonTree(std::string text);
    JsonTree(const JsonTree&) = delete;
    JsonTree& operator=(const JsonTree&) = delete;

    const JsonValue& root() const { return _values.front(); }

  private:
    [[noreturn]] void fail(const std::string& what) const;
    void skipSpace();
    void value(const char* key, uint32_t keyLength);
    void quoted(const char*& start, uint32_t& length);
    void utf8();
    void number(JsonValue& v);
    void literal(const char* word, JsonValue& v);
    uint32_t hex4();

    std::string _text;
    std::vector<JsonValue> _values;
    std::vector<uint32_t> _open;  // the arrays and objects not yet closed, by index
    size_t _at = 0;
};

}  // namespace rt
