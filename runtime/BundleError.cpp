/*
 * Makes an exception whose message stays on one line, by replacing line breaks with visible
 * escapes before std::runtime_error stores the text.
 */
#include "runtime/BundleError.h"

namespace rt {

namespace {

std::string oneLine(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

}  // namespace

BundleError::BundleError(const std::string& message) : std::runtime_error(oneLine(message)) {}

}  // namespace rt
