#include "runtime/JsonTree.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace rt {

namespace {

// Strips the JSON library's "[json.exception.parse_error.101] parse error at line 1, column 5: "
// down to what is wrong; the byte is said by the caller.
std::string reason(const std::string& what) {
    std::string out = what;
    if (auto close = out.find("] "); out.rfind("[json.exception.", 0) == 0 && close != out.npos)
        out.erase(0, close + 2);
    if (auto colon = out.find(": "); out.rfind("parse error", 0) == 0 && colon != out.npos)
        out.erase(0, colon + 2);
    return out;
}

}  // namespace

// The JSON library's event parser, laying each value into the array as it is read: no tree of
// maps and strings is built and freed on the way.
class JsonTree::Builder {
  public:
    using json = nlohmann::json;
    explicit Builder(JsonTree& tree) : _tree(tree) {}

    bool null() {
        put(JsonValue::Type::Null);
        return true;
    }
    bool boolean(bool b) {
        put(JsonValue::Type::Boolean)._flag = b;
        return true;
    }
    bool number_integer(json::number_integer_t n) { return whole(static_cast<double>(n)); }
    bool number_unsigned(json::number_unsigned_t n) { return whole(static_cast<double>(n)); }
    bool number_float(json::number_float_t n, const json::string_t& written) {
        if (!std::isfinite(n)) throw JsonError("a number beyond the range of a double: " + written);
        put(JsonValue::Type::Number)._number = n;
        return true;
    }
    bool string(json::string_t& s) {
        JsonValue& v = put(JsonValue::Type::String);
        keep(s, v._text, v._length);
        return true;
    }
    bool binary(json::binary_t&) { throw JsonError("binary data in a text document"); }
    bool start_object(std::size_t) { return open(JsonValue::Type::Object); }
    bool start_array(std::size_t) { return open(JsonValue::Type::Array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(json::string_t& k) {
        keep(k, _key, _keyLength);
        return true;
    }
    bool parse_error(std::size_t at, const std::string&, const nlohmann::detail::exception& e) {
        throw JsonError(reason(e.what()) + " at byte " + std::to_string(at > 0 ? at - 1 : 0));
    }

  private:
    JsonValue& put(JsonValue::Type type) {
        auto& values = _tree._values;
        if (!_tree._open.empty()) ++values[_tree._open.back()]._count;
        JsonValue& v = values.emplace_back();
        v._type = type;
        v._key = _key;
        v._keyLength = _keyLength;
        _key = nullptr;
        _keyLength = 0;
        return v;
    }
    bool whole(double n) {
        JsonValue& v = put(JsonValue::Type::Number);
        v._number = n;
        v._flag = true;
        return true;
    }
    bool open(JsonValue::Type type) {
        put(type);
        _tree._open.push_back(static_cast<uint32_t>(_tree._values.size() - 1));
        return true;
    }
    bool close() {
        const uint32_t at = _tree._open.back();
        _tree._values[at]._span = static_cast<uint32_t>(_tree._values.size() - at);
        _tree._open.pop_back();
        return true;
    }
    // A decoded text is never longer than its quoted form, so every text fits in the room
    // reserved for the document's length and the views stay where they point.
    void keep(const std::string& s, const char*& at, uint32_t& length) {
        std::string& texts = _tree._texts;
        if (texts.size() + s.size() > texts.capacity())
            throw JsonError("texts beyond the document");
        at = texts.data() + texts.size();
        length = static_cast<uint32_t>(s.size());
        texts += s;
    }

    JsonTree& _tree;
    const char* _key = nullptr;
    uint32_t _keyLength = 0;
};

JsonTree::JsonTree(std::string_view text) {
    // The values are held by 32-bit counts and lengths.
    if (text.size() >= std::numeric_limits<uint32_t>::max()) throw JsonError("a text too long");
    // About one value for every ten bytes of the library, so that the array rarely grows.
    _values.reserve(text.size() / 10 + 1);
    _texts.reserve(text.size());
    Builder builder(*this);
    nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
    if (_values.empty()) throw JsonError("a value expected at byte 0");
}

JsonTree::~JsonTree() = default;

}  // namespace rt
