/*
 * Encodes text byte by byte for a form query and joins the encoded pairs.
 */
#include "app/utils/FormEncoding.h"

namespace app {

std::string formEncode(const std::string& value) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    // Unsigned, so that bytes from 0x80 up give a table index of 0 to 15 below: 0xC3 becomes %C3.
    for (unsigned char c : value) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '.' || c == '_' || c == '~';
        if (keep) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string formQuery(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string out;
    for (const auto& [key, value] : pairs) {
        // Each pair adds at least its "=", so out is empty only before the first one.
        if (!out.empty()) out += '&';
        out += formEncode(key) + '=' + formEncode(value);
    }
    return out;
}

}  // namespace app
