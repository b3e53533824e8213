#pragma once
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/JsonValue.h"

namespace rt {

// A fault in a JSON text: what is wrong and at which byte, in one line.
class JsonError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A JSON document (RFC 8259) read in one pass by the JSON library's event parser: strict
// syntax, texts checked to be UTF-8, numbers that a double cannot hold refused. The symbol
// library is the largest text the app reads at start, and reading it into nested maps and
// strings cost more than everything else the start does; this keeps one array of values and
// one block of the decoded texts.
class JsonTree {
  public:
    // Throws JsonError.
    explicit JsonTree(std::string_view text);
    ~JsonTree();
    JsonTree(const JsonTree&) = delete;
    JsonTree& operator=(const JsonTree&) = delete;

    const JsonValue& root() const { return _values.front(); }

  private:
    class Builder;

    std::string _texts;
    std::vector<JsonValue> _values;
    std::vector<uint32_t> _open;  // the arrays and objects not yet closed, by index
};

}  // namespace rt
