/*
 * Answers the script driver's questions about the store file and the sounds from the headless
 * host's own services.
 */
#include "main/HeadlessScriptHost.h"

#include "platform/common/StoreFile.h"

namespace lectern {

std::optional<std::string> HeadlessScriptHost::storeFile() {
    return platform::appStoreFile(_host.store());
}

std::vector<std::string> HeadlessScriptHost::playing() { return _host.audio().playing(); }

void HeadlessScriptHost::settle() { _host.audio().settle(); }

}  // namespace lectern
