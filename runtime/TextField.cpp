#include "runtime/TextField.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/render/TextLayout.h"

namespace rt {

namespace {

bool isContinuationByte(unsigned char b) { return (b & 0xC0) == 0x80; }

// Moves a byte index back onto the first byte of the character it falls in, so that the caret
// never splits a multi-byte character.
size_t toCharStart(const std::string& s, size_t i) {
    if (i >= s.size()) return s.size();
    while (i > 0 && isContinuationByte(static_cast<unsigned char>(s[i]))) --i;
    return i;
}

// Decodes one character at `i` and advances past it; malformed sequences decode as U+FFFD so
// that a bad byte is skipped rather than read past.
char32_t decodeAt(const std::string& s, size_t& i) {
    auto b0 = static_cast<unsigned char>(s[i++]);
    if (b0 < 0x80) return b0;
    int extra = 0;
    char32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        return 0xFFFD;
    }
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || !isContinuationByte(static_cast<unsigned char>(s[i]))) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    return cp;
}

void encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

TextField::TextField() : Node(NodeKind::Text) {}
TextField::~TextField() = default;

void TextField::changed() {
    ++_version;
    _cache.reset();
    markDirty();
}

void TextField::setText(std::string text) {
    if (text == _style.text) return;
    _style.text = std::move(text);
    // Typing after a programmatic change continues at the end, as the user sees the field.
    _caret = _style.text.size();
    changed();
}

void TextField::setStyle(TextStyle style) {
    bool newText = style.text != _style.text;
    _style = std::move(style);
    _caret = newText ? _style.text.size()
                     : toCharStart(_style.text, std::min(_caret, _style.text.size()));
    changed();
}

void TextField::setColor(Color c) {
    // Colour is applied when drawing; the cached layout stays valid.
    _style.color = c;
    markDirty();
}

void TextField::setRestrict(std::string chars) { _style.restrict = std::move(chars); }

// The editor's restriction syntax: single characters and ranges "a-z"; a "^" switches the
// following items to excluded ones (and back); a backslash takes the next character literally.
// Later items win, so "^0-9" is everything but digits and "a-z^q" is letters without q.
bool TextField::allows(char32_t c) const {
    const std::string& r = _style.restrict;
    if (r.empty()) return true;
    std::vector<char32_t> cps;
    std::vector<bool> literal;
    for (size_t i = 0; i < r.size();) {
        char32_t cp = decodeAt(r, i);
        bool lit = false;
        if (cp == U'\\' && i < r.size()) {
            cp = decodeAt(r, i);
            lit = true;
        }
        cps.push_back(cp);
        literal.push_back(lit);
    }
    bool include = true;
    bool allowed = !cps.empty() && cps[0] == U'^' && !literal[0];
    for (size_t i = 0; i < cps.size(); ++i) {
        if (cps[i] == U'^' && !literal[i]) {
            include = !include;
            continue;
        }
        char32_t lo = cps[i], hi = cps[i];
        if (i + 2 < cps.size() && cps[i + 1] == U'-' && !literal[i + 1]) {
            hi = cps[i + 2];
            i += 2;
        }
        if (c >= lo && c <= hi) allowed = include;
    }
    return allowed;
}

void TextField::setCaret(size_t byteIndex) {
    size_t c = toCharStart(_style.text, std::min(byteIndex, _style.text.size()));
    if (c == _caret) return;
    _caret = c;
    markDirty();
}

void TextField::insertText(const std::string& utf8) {
    std::string accepted;
    size_t room = std::string::npos;
    if (_maxChars > 0) {
        size_t have = 0;
        for (size_t i = 0; i < _style.text.size();) {
            decodeAt(_style.text, i);
            ++have;
        }
        room = have < static_cast<size_t>(_maxChars) ? _maxChars - have : 0;
    }
    for (size_t i = 0; i < utf8.size() && room > 0;) {
        char32_t cp = decodeAt(utf8, i);
        if (cp == 0xFFFD) continue;
        // A single-line field has nowhere to put a line break.
        if ((cp == U'\n' || cp == U'\r') && !_style.multiline) continue;
        if (cp < 0x20 && cp != U'\n' && cp != U'\t') continue;
        if (!allows(cp)) continue;
        encode(cp, accepted);
        if (room != std::string::npos) --room;
    }
    if (accepted.empty()) return;
    _caret = toCharStart(_style.text, std::min(_caret, _style.text.size()));
    _style.text.insert(_caret, accepted);
    _caret += accepted.size();
    changed();
}

void TextField::deleteBackward() {
    _caret = toCharStart(_style.text, std::min(_caret, _style.text.size()));
    if (_caret == 0) return;
    size_t start = toCharStart(_style.text, _caret - 1);
    _style.text.erase(start, _caret - start);
    _caret = start;
    changed();
}

void TextField::setWidth(double w) {
    if (w == _style.width) return;
    _style.width = w;
    changed();
}

void TextField::setHeight(double h) {
    if (h == _style.height) return;
    _style.height = h;
    changed();
}

double TextField::width() const { return _style.width * std::abs(scaleX()); }
double TextField::height() const { return _style.height * std::abs(scaleY()); }

double TextField::textWidth() const { return render::layoutOf(*this).width; }
double TextField::textHeight() const { return render::layoutOf(*this).height; }

Rect TextField::localBounds() const { return {0, 0, _style.width, _style.height}; }

bool TextField::hitContent(double lx, double ly) const {
    return lx >= 0 && ly >= 0 && lx <= _style.width && ly <= _style.height;
}

}  // namespace rt
