#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Services.h"
#include "runtime/ByteSource.h"

namespace platform {

// How the headless services behave: the command line's --platform, --seed, --data-dir and the
// --set keys. Defaults are those of a supported desktop.
struct HeadlessConfig {
    std::string platformKind = "Linux";
    bool coreSupported = true;
    bool ratingSupported = true;
    std::optional<InstallerStore> ratingStore;  // unset: by platform kind
    // The answer to an application-id retrieval: ok with an id (empty: settingsAndroidId), or an
    // error with code and text.
    bool retrieveOk = true;
    std::string retrieveId, retrieveCode, retrieveText;
    // The app's Android package id from its settings; the host's creator fills it in, since the
    // platform layer cannot see the app.
    std::string settingsAndroidId;
    bool shareSupported = true;
    bool trackingSupported = true;
    TrackingStatus trackingAnswer = TrackingStatus::Denied;
    bool storeFailWrites = false;
    bool parentGate = true;
    Insets safeArea;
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
