#include "runtime/JsonTree.h"

#include <charconv>
#include <cstring>
#include <limits>

namespace rt {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The bytes of one code point, appended at `out`; returns the end.
char* putUtf8(char* out, uint32_t cp) {
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

}  // namespace

void JsonTree::fail(const std::string& what) const {
    throw JsonError(what + " at byte " + std::to_string(_at));
}

void JsonTree::skipSpace() {
    while (_at < _text.size()) {
        char c = _text[_at];
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return;
        ++_at;
    }
}

JsonTree::JsonTree(std::string text) : _text(std::move(text)) {
    // The values are held by 32-bit counts and lengths.
    if (_text.size() >= std::numeric_limits<uint32_t>::max()) fail("a text too long");
    // About one value for every ten bytes of the library, so that the array rarely grows.
    _values.reserve(_text.size() / 10 + 1);
    skipSpace();
    value(nullptr, 0);
    while (!_open.empty()) {
        JsonValue& holder = _values[_open.back()];
        const char close = holder._type == JsonValue::Type::Array ? ']' : '}';
        skipSpace();
        if (_at >= _text.size()) fail("the text ends inside an array or object");
        if (_text[_at] == close) {
            ++_at;
            holder._span = static_cast<uint32_t>(_values.size() - _open.back());
            _open.pop_back();
            continue;
        }
        if (holder._count > 0) {
            if (_text[_at] != ',') fail(std::string("',' or '") + close + "' expected");
            ++_at;
            skipSpace();
        }
        if (close == ']') {
            value(nullptr, 0);
            continue;
        }
        if (_at >= _text.size() || _text[_at] != '"') fail("a member name expected");
        const char* key = nullptr;
        uint32_t keyLength = 0;
        quoted(key, keyLength);
        skipSpace();
        if (_at >= _text.size() || _text[_at] != ':') fail("':' expected");
        ++_at;
        skipSpace();
        value(key, keyLength);
    }
    skipSpace();
    if (_at != _text.size()) fail("more after the end of the document");
}

void JsonTree::value(const char* key, uint32_t keyLength) {
    if (!_open.empty()) ++_values[_open.back()]._count;
    _values.emplace_back();
    JsonValue& v = _values.back();
    v._key = key;
    v._keyLength = keyLength;
    if (_at >= _text.size()) fail("a value expected");
    switch (_text[_at]) {
        case '{':
        case '[':
            v._type = _text[_at] == '{' ? JsonValue::Type::Object : JsonValue::Type::Array;
            ++_at;
            _open.push_back(static_cast<uint32_t>(_values.size() - 1));
            return;
        case '"':
            v._type = JsonValue::Type::String;
            quoted(v._text, v._length);
            return;
        case 't':
            return literal("true", v);
        case 'f':
            return literal("false", v);
        case 'n':
            return literal("null", v);
        default:
            return number(v);
    }
}

void JsonTree::literal(const char* word, JsonValue& v) {
    size_t n = std::strlen(word);
    if (_text.compare(_at, n, word) != 0) fail("a value expected");
    _at += n;
    v._type = word[0] == 'n' ? JsonValue::Type::Null : JsonValue::Type::Boolean;
    v._flag = word[0] == 't';
}

void JsonTree::number(JsonValue& v) {
    const size_t start = _at;
    auto digits = [&] {
        size_t from = _at;
        while (_at < _text.size() && isDigit(_text[_at])) ++_at;
        return _at > from;
    };
    if (_at < _text.size() && _text[_at] == '-') ++_at;
    if (_at < _text.size() && _text[_at] == '0')
        ++_at;
    else if (!digits())
        fail("a value expected");
    bool whole = true;
    if (_at < _text.size() && _text[_at] == '.') {
        ++_at;
        whole = false;
        if (!digits()) fail("a digit expected after '.'");
    }
    bool tiny = false;
    if (_at < _text.size() && (_text[_at] == 'e' || _text[_at] == 'E')) {
        ++_at;
        whole = false;
        if (_at < _text.size() && (_text[_at] == '+' || _text[_at] == '-'))
            tiny = _text[_at++] == '-';
        if (!digits()) fail("a digit expected in the exponent");
    }
    double out = 0;
    auto [end, ec] = std::from_chars(_text.data() + start, _text.data() + _at, out);
    if (ec == std::errc::result_out_of_range) {
        // Too small for a double is as good as zero; too large cannot be held at all.
        if (!tiny) {
            _at = start;
            fail("a number beyond the range of a double");
        }
        out = 0;
    } else if (ec != std::errc() || end != _text.data() + _at) {
        _at = start;
        fail("a malformed number");
    }
    v._type = JsonValue::Type::Number;
    v._number = out;
    v._flag = whole;
}

uint32_t JsonTree::hex4() {
    if (_text.size() - _at < 4) fail("four hex digits expected after \\u");
    uint32_t cp = 0;
    for (int i = 0; i < 4; ++i) {
        char c = _text[_at++];
        cp <<= 4;
        if (isDigit(c))
            cp |= static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            cp |= static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            cp |= static_cast<uint32_t>(c - 'A' + 10);
        else
            fail("four hex digits expected after \\u");
    }
    return cp;
}

// One UTF-8 sequence starting at a byte from 0x80 up: shortest form, no surrogates, at most
// U+10FFFF.
void JsonTree::utf8() {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(_text[i]); };
    const unsigned char lead = byte(_at);
    int more = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        fail("a text that is not UTF-8");
    }
    if (_text.size() - _at <= static_cast<size_t>(more)) fail("a text that is not UTF-8");
    for (int i = 1; i <= more; ++i) {
        unsigned char c = byte(_at + i);
        if (c < (i == 1 ? lo : 0x80) || c > (i == 1 ? hi : 0xBF)) fail("a text that is not UTF-8");
    }
    _at += static_cast<size_t>(more) + 1;
}

// A quoted text at `_at`. Its bytes stay where they are; escapes are decoded in place, over
// the text's own bytes, which is possible because a decoded escape is never longer than the
// escape itself.
void JsonTree::quoted(const char*& start, uint32_t& length) {
    ++_at;
    const size_t from = _at;
    size_t out = _at;  // where the next decoded byte goes
    for (;;) {
        if (_at >= _text.size()) fail("a text without its closing quote");
        const auto c = static_cast<unsigned char>(_text[_at]);
        if (c == '"') break;
        if (c < 0x20) fail("a control character inside a text");
        if (c >= 0x80) {
            const size_t seq = _at;
            utf8();
            if (out != seq) std::memmove(&_text[out], &_text[seq], _at - seq);
            out += _at - seq;
            continue;
        }
        if (c != '\\') {
            _text[out++] = static_cast<char>(c);
            ++_at;
            continue;
        }
        if (++_at >= _text.size()) fail("a text without its closing quote");
        const char e = _text[_at++];
        char plain = 0;
        switch (e) {
            case '"':
            case '\\':
            case '/':
                plain = e;
                break;
            case 'b':
                plain = '\b';
                break;
            case 'f':
                plain = '\f';
                break;
            case 'n':
                plain = '\n';
                break;
            case 'r':
                plain = '\r';
                break;
            case 't':
                plain = '\t';
                break;
            case 'u': {
                uint32_t cp = hex4();
                if (cp >= 0xDC00 && cp <= 0xDFFF) fail("a lone low surrogate");
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (_text.compare(_at, 2, "\\u") != 0) fail("a lone high surrogate");
                    _at += 2;
                    uint32_t low = hex4();
                    if (low < 0xDC00 || low > 0xDFFF) fail("a lone high surrogate");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                out = static_cast<size_t>(putUtf8(&_text[out], cp) - _text.data());
                continue;
            }
            default:
                fail("an unknown escape");
        }
        _text[out++] = plain;
    }
    start = _text.data() + from;
    length = static_cast<uint32_t>(out - from);
    ++_at;
}

}  // namespace rt
