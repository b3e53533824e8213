/*
 * Decides whether an address may go to the desktop, refusing at the first rule it breaks. The raw
 * characters are checked first, then the scheme is cut out and lowered, and last it is matched
 * against a short list.
 */
#include "platform/sdl/UrlPolicy.h"

#include <array>
#include <cctype>

namespace platform::sdl {

bool urlAllowed(const std::string& url, std::string& reason) {
    for (unsigned char c : url) {
        if (c < 0x20 || c == 0x7f || c == ' ') {
            reason = "control character or space in the address";
            return false;
        }
    }
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) {
        reason = "no scheme";
        return false;
    }
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        // Unsigned, because std::isalpha and its kin are undefined for negative values.
        unsigned char c = url[i];
        bool ok =
            std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!ok) {
            reason = "malformed scheme";
            return false;
        }
        scheme += static_cast<char>(std::tolower(c));
    }
    static const std::array<const char*, 3> allowed{"https", "http", "mailto"};
    for (const char* a : allowed) {
        if (scheme != a) continue;
        if (scheme != "mailto" && (url.compare(colon, 3, "://") != 0 || colon + 3 >= url.size() ||
                                   url[colon + 3] == '/')) {
            reason = "web address without a host";
            return false;
        }
        return true;
    }
    reason = "scheme " + scheme + " is not allowed";
    return false;
}

}  // namespace platform::sdl
