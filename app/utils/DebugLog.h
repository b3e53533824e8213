#pragma once
#include <string>

#include "platform/Services.h"

namespace app {

// One line in the platform's developer log, when the host has one.
inline void debugLog(const std::string& line) {
    if (platform::Log* log = platform::services().log) log->line(line);
}

}  // namespace app
