#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ServiceSettings.h"
#include "platform/Services.h"
#include "runtime/ByteSource.h"

namespace platform {

// How the headless services behave: the command line's --platform, --seed, --data-dir and the
// --set keys (the settings it extends).
struct HeadlessConfig : ServiceSettings {
    std::string platformKind = "Linux";
    // The app's Android package id from its settings; the host's creator fills it in, since the
    // platform layer cannot see the app.
    std::string settingsAndroidId;
    std::optional<uint64_t> seed;  // unset: from std::random_device
    std::string dataDir;
    // The bundle the app was loaded from, for the Files service; null: no files.
    std::shared_ptr<const rt::ByteSource> bundle;

    // Applies one --set KEY=VALUE; false with a one-line reason for an unknown key or value.
    bool apply(const std::string& key, const std::string& value, std::string& error);
    // The installer store the rating service reports.
    InstallerStore installerStore() const;
};

}  // namespace platform
