#include "platform/common/DataDir.h"

#include <cstdlib>
#include <filesystem>

namespace platform {

std::string defaultDataDir() {
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        return {};
    }
    return (base / kPrefOrg / kPrefApp).string();
}

}  // namespace platform
