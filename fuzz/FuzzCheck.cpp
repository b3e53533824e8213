/*
 * Checks run in order, and the first that fails ends the process once its reason is on stderr.
 */
#include "fuzz/FuzzCheck.h"

#include <cstdio>
#include <cstdlib>

namespace lectern::fuzz {

void require(bool holds, const std::string& what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
}

void requireOneLine(const std::string& message, const std::string& prefix) {
    require(!message.empty(), "an empty message");
    require(message.find_first_of("\r\n") == std::string::npos,
            "a message of more than one line: " + message);
    // Searching back from position 0 can match only at the very start.
    require(message.rfind(prefix, 0) == 0, "a message not starting '" + prefix + "': " + message);
}

}  // namespace lectern::fuzz
